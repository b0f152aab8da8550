#pragma once

#include <memory>
#include <string>

#include "platform/lua/LuaLibrary.h"

namespace Plugin {

// The Lua library of one language and its bound function table. The library is loaded by the first script
// run and stays loaded until the language goes; a failed load leaves it unloaded, so the next run tries again.
class LuaModule {
 public:
  LuaModule() = default;
  ~LuaModule();
  LuaModule(const LuaModule&) = delete;
  LuaModule& operator=(const LuaModule&) = delete;

  // Loads the library by its file name and binds the table; nothing when it is loaded. A library that cannot
  // be loaded throws the failure of "LoadLibrary"; one that lacks a function is freed again and throws the
  // failure of "GetProcAddress".
  void loadModule(const std::wstring& fileName);
  // Frees the library when it is loaded.
  void freeModule();
  bool isLoaded() const { return module.isOpen(); }

  // The bound functions; valid while the library is loaded.
  const Platform::LuaApi& api() const { return module.api(); }

 private:
  Platform::LuaLibrary module;
};

}  // namespace Plugin
