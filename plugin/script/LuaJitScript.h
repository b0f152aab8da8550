#pragma once

#include "plugin/script/LuaBase.h"

namespace Plugin {

// LuaJIT 2.1, the default language.
class LuaJitScript : public LuaBase {
 public:
  LuaJitScript() : LuaBase(L"LuaJIT2.1", "luaJIT", L"libluajit-5.1.so.2") {}
};

}  // namespace Plugin
