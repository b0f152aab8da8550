#include "plugin/script/ScriptApi.h"

#include "system/Format.h"

#include "plugin/script/ScriptBufferFunctions.h"
#include "plugin/script/ScriptDrawFunctions.h"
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
      {"setfont", &function<&ScriptDrawFunctions::setfont>},
      {nullptr, nullptr},
  };
  return table;
}

const Platform::LuaReg* ScriptApi::objectFunctions() {
  using G = ScriptGlobalFunctions;
  using O = ScriptObjectFunctions;
  using B = ScriptBufferFunctions;
  using D = ScriptDrawFunctions;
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
      {"pixeloption", &function<&B::pixeloption>},
      {"getpixel", &function<&B::getpixel>},
      {"copybuffer", &function<&B::copybuffer>},
      {"clearbuffer", &function<&B::clearbuffer>},
      {"pixelshader", &function<&B::pixelshader>},
      {"computeshader", &function<&B::computeshader>},
      {"load", &function<&D::load>},
      {"draw", &function<&D::draw>},
      {"drawpoly", &function<&D::drawpoly>},
      {"setfont", &function<&D::setfont>},
      {"setoption", &function<&D::setoption>},
      {"getoption", &function<&D::getoption>},
      {nullptr, nullptr},
  };
  return table;
}

ScriptApi::Hooks& ScriptApi::hooks() {
  static Hooks value;
  return value;
}

namespace {

[[noreturn]] void badArgument(LuaInstance& instance, Platform::LuaState* state, int index, const char* function,
                              const char* expected) {
  const int type = instance.api().type(state, index);
  throw LuaError(System::format("bad argument #%d to '%s' (%s expected, got %s)", index, function, expected,
                                type == Platform::LuaLibrary::kTypeNone ? "no value"
                                                                        : Platform::LuaLibrary::typeName(type)));
}

}  // namespace

const char* ScriptApi::checkString(LuaInstance& instance, Platform::LuaState* state, int index, size_t* length,
                                   const char* function) {
  if (instance.api().isString(state, index) == 0) badArgument(instance, state, index, function, "string");
  return instance.api().toLString(state, index, length);
}

std::string ScriptApi::checkText(LuaInstance& instance, Platform::LuaState* state, int index, const char* function) {
  size_t length = 0;
  const char* text = checkString(instance, state, index, &length, function);
  return std::string(text, length);
}

double ScriptApi::checkNumber(LuaInstance& instance, Platform::LuaState* state, int index, const char* function) {
  if (instance.api().isNumber(state, index) == 0) badArgument(instance, state, index, function, "number");
  return instance.api().toNumber(state, index);
}

Platform::LuaInteger ScriptApi::checkInteger(LuaInstance& instance, Platform::LuaState* state, int index,
                                             const char* function) {
  if (instance.api().isNumber(state, index) == 0) badArgument(instance, state, index, function, "number");
  return instance.api().toInteger(state, index);
}

void ScriptApi::pushText(LuaInstance& instance, Platform::LuaState* state, const std::string& text) {
  instance.api().pushLString(state, text.data(), text.size());
}

}  // namespace Plugin
