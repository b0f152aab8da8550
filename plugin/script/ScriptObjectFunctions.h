#pragma once

#include "platform/lua/LuaLibrary.h"

namespace Plugin {

class LuaInstance;

// The functions of "obj" that look beyond the script's own frame and object: values of track items and of the
// object's placement at other times and on other layers, the sound of the frame or of a file, the points of
// the item a movement script computes, registered filters run on the object image, and point handles for the
// preview.
class ScriptObjectFunctions {
 public:
  static int getpoint(LuaInstance& instance, Platform::LuaState* state);
  static int getvalue(LuaInstance& instance, Platform::LuaState* state);
  static int getaudio(LuaInstance& instance, Platform::LuaState* state);
  static int effect(LuaInstance& instance, Platform::LuaState* state);
  static int setanchor(LuaInstance& instance, Platform::LuaState* state);
};

}  // namespace Plugin
