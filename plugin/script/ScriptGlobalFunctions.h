#pragma once

#include <cstdint>

#include "platform/lua/LuaLibrary.h"

namespace Plugin {

class LuaInstance;

// The script functions that need nothing but their arguments and the running instance: bit and colour
// arithmetic, the deterministic random numbers, rotation and spline points, messages and the script's
// information. Each takes the running instance and the state and returns its number of results.
class ScriptGlobalFunctions {
 public:
  static int bitOr(LuaInstance& instance, Platform::LuaState* state);
  static int bitAnd(LuaInstance& instance, Platform::LuaState* state);
  static int bitXor(LuaInstance& instance, Platform::LuaState* state);
  static int shift(LuaInstance& instance, Platform::LuaState* state);
  static int rgb(LuaInstance& instance, Platform::LuaState* state);
  static int hsv(LuaInstance& instance, Platform::LuaState* state);
  static int mes(LuaInstance& instance, Platform::LuaState* state);
  static int rand(LuaInstance& instance, Platform::LuaState* state);
  static int rotation(LuaInstance& instance, Platform::LuaState* state);
  static int debugPrint(LuaInstance& instance, Platform::LuaState* state);
  static int interpolation(LuaInstance& instance, Platform::LuaState* state);
  static int getinfo(LuaInstance& instance, Platform::LuaState* state);
  // putpixel, copypixel, getpixeldata, putpixeldata and filter: the Lua error "unsupported".
  static int unsupported(LuaInstance& instance, Platform::LuaState* state);

  // The random number between lo and hi (lo <= hi) for the mixed object number c and frame f. A span of the
  // whole 32-bit range takes the low 32 bits of the mixed value.
  static int32_t random(int32_t lo, int32_t hi, int32_t c, int32_t f);
};

}  // namespace Plugin
