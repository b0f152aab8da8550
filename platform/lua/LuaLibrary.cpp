#include "platform/lua/LuaLibrary.h"

#include <dlfcn.h>

#include "system/Exception.h"

namespace Platform {
namespace {

template <class F>
void bind(void* handle, F& slot, const char* name) {
  void* address = dlsym(handle, name);
  if (!address)
    throw System::Exception::fromMessage("Platform::LuaLibrary::LuaLibrary", "Lua function not found.", name);
  slot = reinterpret_cast<F>(address);
}

}  // namespace

LuaLibrary::LuaLibrary(const std::string& fileName) : fileName_(fileName) {
  handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* reason = dlerror();
    throw System::Exception::fromMessage("Platform::LuaLibrary::LuaLibrary", "failed to load the Lua library.",
                                         reason ? reason : fileName.c_str());
  }
  try {
    bind(handle_, api_.newState, "luaL_newstate");
    bind(handle_, api_.openLibs, "luaL_openlibs");
    bind(handle_, api_.loadString, "luaL_loadstring");
    bind(handle_, api_.loadBuffer, "luaL_loadbuffer");
    bind(handle_, api_.pcall, "lua_pcall");
    bind(handle_, api_.toNumber, "lua_tonumber");
    bind(handle_, api_.toLString, "lua_tolstring");
    bind(handle_, api_.getTop, "lua_gettop");
    bind(handle_, api_.setTop, "lua_settop");
    bind(handle_, api_.getField, "lua_getfield");
    bind(handle_, api_.setField, "lua_setfield");
    bind(handle_, api_.pushNumber, "lua_pushnumber");
    bind(handle_, api_.pushCClosure, "lua_pushcclosure");
    bind(handle_, api_.type, "lua_type");
    bind(handle_, api_.close, "lua_close");
  } catch (...) {
    dlclose(handle_);
    handle_ = nullptr;
    throw;
  }
}

LuaLibrary::~LuaLibrary() {
  if (handle_) dlclose(handle_);
}

int LuaLibrary::doString(LuaState* state, const char* chunk) const {
  int result = api_.loadString(state, chunk);
  if (result != kOk) return result;
  return api_.pcall(state, 0, -1, 0);  // LUA_MULTRET
}

}  // namespace Platform
