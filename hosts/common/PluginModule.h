#pragma once

#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "hosts/common/LegacyTypes32.h"
#include "hosts/common/PluginInvoke.h"
#include "system/Log.h"
#include "system/Pipe.h"
#include "system/Text.h"

namespace Plugin {

// What a legacy table type supplies to its module (specialised beside each host's client):
//   static constexpr const char* exportName;  // "GetInputPluginTable" / "GetOutputPluginTable"
//   static constexpr const char* loadPlace;   // "Plugin::PluginModule<struct ..._PLUGIN_TABLE>::loadPlugin"
//   static constexpr const char* freePlace;   // "Plugin::PluginModule<struct ..._PLUGIN_TABLE>::freePlugin"
//   static uint32_t flagWord(const Table&);   // the first value of the load reply
template <class Table>
struct PluginTableTraits;

// The parts of loading that do not depend on the table type (PluginModule.cpp).
namespace PluginModuleDetail {
// Loads "%Plugin%/" + name (expanded); failure: the "LoadLibrary" error with the loader's text.
void* openLibrary(const std::u16string& name, const char* place);
// The table function; missing: the "GetProcAddress" error.
void* findExport(void* library, const char* exportName, const char* place);
void closeLibrary(void* library);
// The "GetProcAddress" error of a table function that returned no table.
std::runtime_error emptyTableError(const char* exportName, const char* place);
// An ANSI text in UTF-16 without its terminator (null: the empty string).
std::u16string ansiText(const char* text);
// An ANSI list of NUL-terminated elements ended by an extra NUL, in UTF-16 as one string that keeps every
// element's NUL and drops the final extra one (null or an empty list: the empty string).
std::u16string ansiTextList(const char* list);
// Writes a string with its inner NULs (the framing's own writer stops at the first).
void writeUnits(System::Pipe& pipe, const std::u16string& units);
}  // namespace PluginModuleDetail

// One legacy plug-in library and the copy of its table: command 1 (load), command 2 (configuration) and the
// teardown's unloading, shared by both hosts.
template <class Table>
class PluginModule {
 public:
  using Traits = PluginTableTraits<Table>;

  PluginModule() { std::memset(&table, 0, sizeof(table)); }
  ~PluginModule() { freePlugin(); }
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  // Command 1. Request: the plug-in's file name in the plug-in folder. Reply: the flag word, the name, the file
  // filter and the information text. A library that does not load, lacks its table or whose func_init raises
  // throws (no reply): the host ends.
  void loadPlugin(System::Pipe& pipe) {
    std::u16string name;
    pipe.readString(name);
    freePlugin();  // a second load replaces the first plug-in
    void* library = PluginModuleDetail::openLibrary(name, Traits::loadPlace);
    Table copy;
    try {
      auto getTable = reinterpret_cast<Table*(KV_LEGACY_CALL*)()>(
          PluginModuleDetail::findExport(library, Traits::exportName, Traits::loadPlace));
      // The record is plug-in memory: it is read under the guard too.
      bool found = invokePluginFunction(
          Traits::exportName,
          [&] {
            Table* record = getTable();
            if (record) std::memcpy(&copy, record, sizeof(Table));
            return record != nullptr;
          },
          Traits::loadPlace);
      if (!found) throw PluginModuleDetail::emptyTableError(Traits::exportName, Traits::loadPlace);
    } catch (...) {
      PluginModuleDetail::closeLibrary(library);
      throw;
    }
    table = copy;
    module = library;
    if (table.func_init) {
      try {
        invokePluginFunction("table.func_init", [&] { return table.func_init(); }, Traits::loadPlace);
      } catch (...) {
        // A plug-in that failed to start is neither ended nor unloaded: its state is unknown and the host ends.
        std::memset(&table, 0, sizeof(table));
        module = nullptr;
        throw;
      }
    }
    // The three texts are plug-in memory as well.
    std::u16string name16, filter16, information16;
    invokePluginFunction(
        Traits::exportName,
        [&] {
          name16 = PluginModuleDetail::ansiText(table.plugin_name);
          filter16 = PluginModuleDetail::ansiTextList(table.file_filter);
          information16 = PluginModuleDetail::ansiText(table.plugin_info);
          return true;
        },
        Traits::loadPlace);
    System::Log::info(Traits::loadPlace, L"LoadPlugin: %ls", System::utf16ToWide(name16).c_str());
    pipe.writeInt(Traits::flagWord(table));
    PluginModuleDetail::writeUnits(pipe, name16);
    PluginModuleDetail::writeUnits(pipe, filter16);
    PluginModuleDetail::writeUnits(pipe, information16);
  }

  // Teardown of the plug-in: func_exit (guarded, its result and errors ignored), then the library is unloaded.
  // A plug-in whose func_exit raised stays mapped: unloading would run more of its code.
  void freePlugin() noexcept {
    if (!module) return;
    bool clean = true;
    if (table.func_exit) {
      try {
        invokePluginFunction("table.func_exit", [&] { return table.func_exit(); }, Traits::freePlace);
      } catch (...) {
        clean = false;
      }
    }
    if (clean) PluginModuleDetail::closeLibrary(module);
    module = nullptr;
    std::memset(&table, 0, sizeof(table));
  }

  // Command 2. Request: the owner window value and the value of the mutex handle inherited from the editor.
  // The mutex is owned before the reply (1) and until func_config has returned, so the editor, waiting for it,
  // learns when the dialog is closed. An exception of func_config is logged and the command completes.
  void showConfig(System::Pipe& pipe, const char* place) {
    uint32_t owner = pipe.readInt();
    uint32_t mutex = pipe.readInt();
    System::Pipe::LockSection lock(static_cast<int>(mutex));
    pipe.writeInt(1);
    if (!table.func_config) return;
    try {
      invokePluginFunction(
          "plugin.table.func_config",
          [&] { return table.func_config(reinterpret_cast<LEGACY_HWND>(static_cast<uintptr_t>(owner)), module); },
          place);
    } catch (const std::exception& e) {
      System::Log::error("Exception", "%s", e.what());
    }
  }

  Table table;             // zero until a plug-in is loaded
  void* module = nullptr;  // the library's handle
};

}  // namespace Plugin
