#pragma once

#include "platform/lua/LuaLibrary.h"

namespace Plugin {

class LuaInstance;

// string.find, match, gmatch, gsub and rep as the libraries give them, with their work charged to the run's
// bound: matching counts its steps (a backtracking pattern ends with the run's limit error instead of freezing
// the thread), plain searches and copies count their bytes, and a repetition bigger than the memory bound fails
// before anything is allocated (the library's own then makes it). They replace the libraries' functions in every
// state.
class LuaStringFunctions {
 public:
  // Puts them into the state's string table in place of the library's own.
  static void install(const Platform::LuaApi& api, Platform::LuaState* state);
  // The pattern functions' table ({nullptr, nullptr} at its end); rep is installed with what the library's own
  // form takes.
  static const Platform::LuaReg* functions();

  static int find(LuaInstance& instance, Platform::LuaState* state);
  static int match(LuaInstance& instance, Platform::LuaState* state);
  static int gmatch(LuaInstance& instance, Platform::LuaState* state);
  static int gsub(LuaInstance& instance, Platform::LuaState* state);
  static int rep(LuaInstance& instance, Platform::LuaState* state);

 private:
  static int gmatchStep(LuaInstance& instance, Platform::LuaState* state);
};

}  // namespace Plugin
