#pragma once

#include <cstddef>
#include <string>

namespace Platform {

// The Lua 5.1 C API as the program binds it: the library is loaded at run time by its file name and each
// function is looked up by its exported name, so no Lua header is needed and either LuaJIT 2.1 or Lua 5.1
// serves. The declarations below are the 5.1 ABI.
struct LuaState;  // lua_State, opaque
using LuaCFunction = int (*)(LuaState*);
using LuaNumber = double;

struct LuaApi {
  LuaState* (*newState)();                                         // luaL_newstate
  void (*openLibs)(LuaState*);                                     // luaL_openlibs
  int (*loadString)(LuaState*, const char*);                       // luaL_loadstring
  int (*loadBuffer)(LuaState*, const char*, size_t, const char*);  // luaL_loadbuffer
  int (*pcall)(LuaState*, int, int, int);                          // lua_pcall
  LuaNumber (*toNumber)(LuaState*, int);                           // lua_tonumber
  const char* (*toLString)(LuaState*, int, size_t*);               // lua_tolstring
  int (*getTop)(LuaState*);                                        // lua_gettop
  void (*setTop)(LuaState*, int);                                  // lua_settop
  void (*getField)(LuaState*, int, const char*);                   // lua_getfield
  void (*setField)(LuaState*, int, const char*);                   // lua_setfield
  void (*pushNumber)(LuaState*, LuaNumber);                        // lua_pushnumber
  void (*pushCClosure)(LuaState*, LuaCFunction, int);              // lua_pushcclosure
  int (*type)(LuaState*, int);                                     // lua_type
  void (*close)(LuaState*);                                        // lua_close
};

// One loaded Lua library with its bound functions. The library stays loaded for the object's lifetime.
class LuaLibrary {
 public:
  // The 5.1 pseudo-index of the global table; lua_getglobal and the like are macros over it.
  static constexpr int kGlobalsIndex = -10002;
  // lua_pcall results.
  static constexpr int kOk = 0;
  static constexpr int kRuntimeError = 2;
  static constexpr int kSyntaxError = 3;

  // Loads the library (dlopen searches the system's library path for a bare file name) and binds every
  // function; a library that cannot be loaded, or lacks a function, raises an exception naming it.
  explicit LuaLibrary(const std::string& fileName);
  ~LuaLibrary();
  LuaLibrary(const LuaLibrary&) = delete;
  LuaLibrary& operator=(const LuaLibrary&) = delete;

  const LuaApi& api() const { return api_; }
  const std::string& fileName() const { return fileName_; }

  // The forms that 5.1 defines as macros.
  void getGlobal(LuaState* state, const char* name) const { api_.getField(state, kGlobalsIndex, name); }
  void setGlobal(LuaState* state, const char* name) const { api_.setField(state, kGlobalsIndex, name); }
  void pop(LuaState* state, int count) const { api_.setTop(state, -count - 1); }
  const char* toString(LuaState* state, int index) const { return api_.toLString(state, index, nullptr); }
  // Loads and runs a chunk; returns kOk or the error code, leaving the results or the error message on the stack.
  int doString(LuaState* state, const char* chunk) const;

 private:
  std::string fileName_;
  void* handle_ = nullptr;
  LuaApi api_{};
};

}  // namespace Platform
