/*
 * Holds the two registration tables of script API functions, each entry a body wrapped by
 * ScriptApi::function so it runs as a step of the thread's current instance, and the process-wide
 * hooks. The object table repeats mes and rand from the global set and maps putpixel, copypixel,
 * getpixeldata, putpixeldata and filter to one unsupported body.
 */
#include "plugin/script/ScriptApi.h"

#include "plugin/script/ScriptGlobalFunctions.h"
#include "plugin/script/ScriptObjectFunctions.h"

namespace Plugin {

const Platform::LuaReg* ScriptApi::globalFunctions() {
  using G = ScriptGlobalFunctions;
  static const Platform::LuaReg table[] = {
      {"OR", &function<&G::bitOr>},
      {"AND", &function<&G::bitAnd>},
      {"XOR", &function<&G::bitXor>},
      {"SHIFT", &function<&G::shift>},
      {"RGB", &function<&G::rgb>},
      {"HSV", &function<&G::hsv>},
      {"mes", &function<&G::mes>},
      {"rand", &function<&G::rand>},
      {"rotation", &function<&G::rotation>},
      {"debug_print", &function<&G::debugPrint>},
      {nullptr, nullptr},
  };
  return table;
}

const Platform::LuaReg* ScriptApi::objectFunctions() {
  using G = ScriptGlobalFunctions;
  using O = ScriptObjectFunctions;
  static const Platform::LuaReg table[] = {
      {"getpoint", &function<&O::getpoint>},
      {"mes", &function<&G::mes>},
      {"rand", &function<&G::rand>},
      {"interpolation", &function<&G::interpolation>},
      {"effect", &function<&O::effect>},
      {"getvalue", &function<&O::getvalue>},
      {"setanchor", &function<&O::setanchor>},
      {"getaudio", &function<&O::getaudio>},
      {"putpixel", &function<&G::unsupported>},
      {"copypixel", &function<&G::unsupported>},
      {"getpixeldata", &function<&G::unsupported>},
      {"putpixeldata", &function<&G::unsupported>},
      {"filter", &function<&G::unsupported>},
      {"getinfo", &function<&G::getinfo>},
      {nullptr, nullptr},
  };
  return table;
}

ScriptApi::Hooks& ScriptApi::hooks() {
  // A function-local static: one Hooks for the whole process, built on first use, whose functions
  // stay empty until something assigns them.
  static Hooks value;
  return value;
}

void ScriptApi::pushText(LuaInstance& instance, Platform::LuaState* state, const std::string& text) {
  // Length-counted, so embedded zero bytes reach the script.
  instance.api().pushLString(state, text.data(), text.size());
}

}  // namespace Plugin
