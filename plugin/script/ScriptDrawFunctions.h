#pragma once

#include "platform/lua/LuaLibrary.h"

namespace Plugin {

class LuaInstance;

// The functions of "obj" that make the object image (load), put it on the screen or into the draw target (draw,
// drawpoly), choose the font of loaded texts (setfont, also global) and set or read drawing options and facts
// about the object (setoption, getoption).
class ScriptDrawFunctions {
 public:
  static int load(LuaInstance& instance, Platform::LuaState* state);
  static int draw(LuaInstance& instance, Platform::LuaState* state);
  static int drawpoly(LuaInstance& instance, Platform::LuaState* state);
  static int setfont(LuaInstance& instance, Platform::LuaState* state);
  static int setoption(LuaInstance& instance, Platform::LuaState* state);
  static int getoption(LuaInstance& instance, Platform::LuaState* state);

  // The blend mode of a name ("none" 0 ... "alpha_sub" 23), or -1 for a name not in the table.
  static int blendModeOf(const char* name);
};

}  // namespace Plugin
