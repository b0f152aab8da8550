#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "plugin/script/ScriptPlugin.h"
#include "system/ErrorReport.h"
#include "system/Exception.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/Text.h"

namespace Plugin {

// The process-wide registry of script languages by key ("lua", "luaJIT"). The program entry acquires it with
// acquire(), which registers both languages when it creates the service; everything else reaches it through
// System::Service<ScriptService>.
//
// Lookups are written in this header so that the effect framework, which only knows the languages through
// their virtual operations, can ask for one without linking the languages themselves.
class ScriptService {
 public:
  // The key a script header that names no language gets.
  static constexpr const char* kDefaultKey = "luaJIT";

  ScriptService() = default;
  ~ScriptService() = default;
  ScriptService(const ScriptService&) = delete;
  ScriptService& operator=(const ScriptService&) = delete;

  // Raises the reference count; the first acquisition creates the service and registers the Lua 5.1 and the
  // LuaJIT languages, in that order.
  static ScriptService& acquire();
  static void release() { System::Service<ScriptService>::release(); }

  // The language of a key; null means the default. An unknown key throws "not found script plugin." with the
  // key as its note.
  std::shared_ptr<ScriptPlugin> findScriptPlugin(const char* key) const {
    const std::string wanted = key ? key : kDefaultKey;
    auto found = plugins.find(wanted);
    if (found == plugins.end()) {
      throw System::Exception::fromMessage("Plugin::ScriptService::findScriptPlugin", "not found script plugin.",
                                           wanted.c_str());
    }
    return found->second;
  }

  // Registers a language class; a key already present keeps its first language. A failure is shown in the
  // error box and the language is left out.
  template <class T>
  void registerPlugin() {
    try {
      std::shared_ptr<ScriptPlugin> plugin = std::make_shared<T>();
      const std::wstring name = plugin->displayName;
      plugins.emplace(plugin->key, std::move(plugin));
      System::Log::info("Plugin::ScriptService::registerPlugin", L"register script plugin [%s]", name.c_str());
    } catch (const std::exception& e) {
      int status = 0;
      char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
      const std::string type = status == 0 && demangled ? demangled : typeid(T).name();
      std::free(demangled);
      System::ErrorReport::showError(System::ansiToWide(
          System::format("failed to register script plugin. [%s]\n\n%s", type.c_str(), e.what())));
    }
  }

  std::unordered_map<std::string, std::shared_ptr<ScriptPlugin>> plugins;
};

}  // namespace Plugin
