#pragma once

#include "plugin/script/LuaBase.h"

namespace Plugin {

// Lua 5.1, the language that legacy scripts and headers naming "lua" run in.
class LuaScript : public LuaBase {
 public:
  LuaScript() : LuaBase(L"Lua5.1.4", "lua", L"liblua5.1.so.0") {}
};

}  // namespace Plugin
