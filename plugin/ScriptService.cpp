/*
 * Creates or joins the process-wide script registry. Only the acquisition that finds no references
 * registers the Lua 5.1 and LuaJIT languages and installs the script shaders.
 */
#include "plugin/ScriptService.h"

#include "plugin/script/LuaJitScript.h"
#include "plugin/script/LuaScript.h"
#include "plugin/script/ScriptShaders.h"

namespace Plugin {

ScriptService& ScriptService::acquire() {
  const bool creating = System::Service<ScriptService>::references() == 0;
  ScriptService& service = System::Service<ScriptService>::acquire();
  if (creating) {
    service.registerPlugin<LuaScript>();
    service.registerPlugin<LuaJitScript>();
    ScriptShaders::install();
  }
  return service;
}

}  // namespace Plugin
