/*
 * Loads a native output plug-in with dlopen and copies its table and texts under guards; any
 * failure while loading closes the library and throws. makeFile hands each export a reference to
 * the copied table, so this object must outlive every export it made. showSetting and
 * getSettingText call the optional table functions guarded and do nothing when those are absent.
 */
#include "plugin/output/ExternalOutputPlugin.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "plugin/output/ExternalOutputFile.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/StructuredException.h"
#include "system/Text.h"

namespace Plugin {
namespace {

constexpr const char* kPlace = "Plugin::ExternalOutputPlugin::ExternalOutputPlugin";

std::wstring readText(const char16_t* text) {
  if (!text) return {};
  return System::utf16ToWide(text, std::char_traits<char16_t>::length(text));
}

// A double-NUL list, both NULs of the end included.
std::wstring readFilter(const char16_t* filter) {
  if (!filter) return {};
  size_t length = 0;
  while (filter[length] || filter[length + 1]) ++length;
  // Example: for 'A', NUL, '*', NUL, NUL the scan stops at length 3, and 3 + 2 = 5 characters take
  // both final NULs.
  return System::utf16ToWide(filter, length + 2);
}

}  // namespace

ExternalOutputPlugin::ExternalOutputPlugin(const std::wstring& path) : path_(path) {
  System::Log::info(kPlace, L"LoadLibrary: %s", path.c_str());
  // RTLD_NOW resolves every symbol at load, so an unresolved import fails here rather than later.
  module_ = dlopen(System::wideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_) {
    const char* reason = dlerror();
    throw System::Exception::fromMessage(kPlace, "LoadLibrary() failed.", reason ? reason : "");
  }
  try {
    auto get = reinterpret_cast<GetOutputPluginTableFunction>(dlsym(module_, "GetOutputPluginTable"));
    if (!get) throw System::Exception::fromMessage(kPlace, "GetProcAddress() failed.", "GetOutputPluginTable");
    const OUTPUT_PLUGIN_TABLE* table = System::Exception::guardedCall("GetOutputPluginTable", kPlace, get);
    if (!table) throw System::Exception::fromMessage(kPlace, "output plugin table not found.");
    // Copied so its fields stay readable from this object; the texts it points to are read right
    // after.
    std::memcpy(&table_, table, sizeof(table_));
    // The texts are the plug-in's memory: read under the guard as well.
    System::Exception::guardedCall("table.pluginName", kPlace, [&] {
      name = readText(table_.pluginName);
      fileFilter = readFilter(table_.fileTypeFilter);
      information = readText(table_.aboutText);
    });
    // A plug-in without a name could not be told apart in the menu or get a setting section.
    if (name.empty()) throw System::Exception::fromMessage(kPlace, "output plugin name not found.");
    if (!table_.func_output) throw System::Exception::fromMessage(kPlace, "output function not found.");
  } catch (...) {
    dlclose(module_);
    module_ = nullptr;
    throw;
  }
  // Only the video and audio bits of the plug-in's flags are kept; the setting dialog flag follows
  // func_config.
  capabilityFlags = (table_.capabilityFlags & kVideo) | (table_.capabilityFlags & kAudio) |
                    (table_.func_config ? kSettingDialog : 0);
}

ExternalOutputPlugin::~ExternalOutputPlugin() {
  if (module_) dlclose(module_);
}

std::shared_ptr<OutputFile> ExternalOutputPlugin::makeFile(const std::wstring& path) {
  return std::make_shared<ExternalOutputFile>(path, table_);
}

void ExternalOutputPlugin::showSetting() {
  if (!table_.func_config) return;
  System::Exception::guardedCall("table.func_config", "Plugin::ExternalOutputPlugin::showSetting",
                                 [&] { return table_.func_config(hookDialog, module_); });
}

std::wstring ExternalOutputPlugin::getSettingText() {
  if (!table_.func_get_config_text) return {};
  return System::Exception::guardedCall("table.func_get_config_text", "Plugin::ExternalOutputPlugin::getSettingText",
                                        [&] { return readText(table_.func_get_config_text()); });
}

}  // namespace Plugin
