#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

// The Lua 5.1 C API as the program binds it: the library is loaded at run time by its file name and each
// function is looked up by its exported name, so no Lua header is needed and either LuaJIT 2.1 or Lua 5.1
// serves. The declarations below are the 5.1 ABI.
struct LuaState;  // lua_State, opaque
struct LuaDebug;  // lua_Debug, never read here
using LuaCFunction = int (*)(LuaState*);
using LuaHook = void (*)(LuaState*, LuaDebug*);
// lua_Alloc: (user data, block, old size, new size) -> the block of the new size, or null (freed for size 0).
using LuaAlloc = void* (*)(void*, void*, size_t, size_t);
using LuaNumber = double;
using LuaInteger = std::ptrdiff_t;

// luaL_Reg: one entry of a function table; the table ends with {nullptr, nullptr}.
struct LuaReg {
  const char* name;
  LuaCFunction func;
};

// The bound functions. The first 37 are the script run time's table, in its binding order; the rest are the
// few more the run time needs to keep errors, values and memory under control. A library lacking any of them
// is refused as a whole.
struct LuaApi {
  LuaNumber (*checkNumber)(LuaState*, int);                                 // luaL_checknumber
  LuaInteger (*checkInteger)(LuaState*, int);                               // luaL_checkinteger
  const char* (*checkLString)(LuaState*, int, size_t*);                     // luaL_checklstring
  int (*pcall)(LuaState*, int, int, int);                                   // lua_pcall
  const char* (*toLString)(LuaState*, int, size_t*);                        // lua_tolstring
  int (*loadString)(LuaState*, const char*);                                // luaL_loadstring
  void (*setTop)(LuaState*, int);                                           // lua_settop
  void (*registerLib)(LuaState*, const char*, const LuaReg*);               // luaL_register
  void (*openLibs)(LuaState*);                                              // luaL_openlibs
  LuaState* (*newState)();                                                  // luaL_newstate
  void (*close)(LuaState*);                                                 // lua_close
  void (*pushNumber)(LuaState*, LuaNumber);                                 // lua_pushnumber
  void (*setField)(LuaState*, int, const char*);                            // lua_setfield
  void (*pushNil)(LuaState*);                                               // lua_pushnil
  void (*getField)(LuaState*, int, const char*);                            // lua_getfield
  LuaNumber (*toNumber)(LuaState*, int);                                    // lua_tonumber
  LuaInteger (*toInteger)(LuaState*, int);                                  // lua_tointeger
  void (*pushInteger)(LuaState*, LuaInteger);                               // lua_pushinteger
  int (*getTop)(LuaState*);                                                 // lua_gettop
  void (*createTable)(LuaState*, int, int);                                 // lua_createtable
  void (*pushBoolean)(LuaState*, int);                                      // lua_pushboolean
  int (*isNumber)(LuaState*, int);                                          // lua_isnumber
  int (*isString)(LuaState*, int);                                          // lua_isstring
  int (*setHook)(LuaState*, LuaHook, int, int);                             // lua_sethook
  int (*error)(LuaState*, const char*, ...);                                // luaL_error
  void (*setTable)(LuaState*, int);                                         // lua_settable
  int (*type)(LuaState*, int);                                              // lua_type
  void (*getTable)(LuaState*, int);                                         // lua_gettable
  void (*pushString)(LuaState*, const char*);                               // lua_pushstring
  void (*pushLightUserdata)(LuaState*, void*);                              // lua_pushlightuserdata
  void* (*toUserdata)(LuaState*, int);                                      // lua_touserdata
  int (*toBoolean)(LuaState*, int);                                         // lua_toboolean
  int (*isUserdata)(LuaState*, int);                                        // lua_isuserdata
  void* (*newUserdata)(LuaState*, size_t);                                  // lua_newuserdata
  int (*next)(LuaState*, int);                                              // lua_next
  size_t (*objLen)(LuaState*, int);                                         // lua_objlen
  void (*rawGet)(LuaState*, int);                                           // lua_rawget

  int (*loadBuffer)(LuaState*, const char*, size_t, const char*);           // luaL_loadbuffer
  void (*pushCClosure)(LuaState*, LuaCFunction, int);                       // lua_pushcclosure
  void (*pushValue)(LuaState*, int);                                        // lua_pushvalue
  void (*pushLString)(LuaState*, const char*, size_t);                      // lua_pushlstring
  void (*call)(LuaState*, int, int);                                        // lua_call
  int (*raiseError)(LuaState*);                                             // lua_error
  int (*gc)(LuaState*, int, int);                                           // lua_gc
  void (*rawGetI)(LuaState*, int, int);                                     // lua_rawgeti
  void (*rawSetI)(LuaState*, int, int);                                     // lua_rawseti
  int (*checkStack)(LuaState*, int);                                        // lua_checkstack
  int (*cpcall)(LuaState*, LuaCFunction, void*);                            // lua_cpcall
  LuaState* (*newStateWithAllocator)(LuaAlloc, void*);                      // lua_newstate
  int (*setFenv)(LuaState*, int);                                           // lua_setfenv
  void (*replace)(LuaState*, int);                                          // lua_replace
};

// One loaded Lua library with its bound functions. The library stays loaded until close() or destruction.
class LuaLibrary {
 public:
  // The 5.1 pseudo-indices; lua_getglobal and the like are macros over the globals index.
  static constexpr int kRegistryIndex = -10000;
  static constexpr int kGlobalsIndex = -10002;
  // lua_upvalueindex(n) of a C closure.
  static constexpr int upvalueIndex(int n) { return kGlobalsIndex - n; }
  // lua_pcall results.
  static constexpr int kOk = 0;
  static constexpr int kRuntimeError = 2;
  static constexpr int kSyntaxError = 3;
  static constexpr int kMemoryError = 4;
  static constexpr int kHandlerError = 5;
  // Value types of lua_type.
  enum Type : int {
    kTypeNone = -1,
    kTypeNil = 0,
    kTypeBoolean = 1,
    kTypeLightUserdata = 2,
    kTypeNumber = 3,
    kTypeString = 4,
    kTypeTable = 5,
    kTypeFunction = 6,
    kTypeUserdata = 7,
    kTypeThread = 8,
  };
  static constexpr int kMaskCount = 1 << 3;  // LUA_MASKCOUNT
  static constexpr int kGcCollect = 2;       // LUA_GCCOLLECT
  static constexpr int kGcCount = 3;         // LUA_GCCOUNT, kilobytes in use
  static constexpr int kMultipleResults = -1;
  // The number of functions of the script run time's own table (the first fields of LuaApi).
  static constexpr int kCoreFunctionCount = 37;

  // An unloaded library; open() and bind() load it step by step.
  LuaLibrary() = default;
  // Loads the library and binds every function; a library that cannot be loaded, or lacks a function, raises
  // an exception naming it.
  explicit LuaLibrary(const std::string& fileName);
  ~LuaLibrary();
  LuaLibrary(const LuaLibrary&) = delete;
  LuaLibrary& operator=(const LuaLibrary&) = delete;

  // Loads the library by its file name (dlopen searches the system's library path for a bare name). False,
  // with the loader's reason, when it cannot be loaded.
  bool open(const std::string& fileName, std::string* reason);
  // Binds the functions in table order; returns the name of the first one the library lacks (the functions
  // before it stay bound), or null when all are bound.
  const char* bind();
  // Unloads the library and clears the table.
  void close();
  bool isOpen() const { return handle_ != nullptr; }

  const LuaApi& api() const { return api_; }
  const std::string& fileName() const { return fileName_; }

  // The forms that 5.1 defines as macros.
  void getGlobal(LuaState* state, const char* name) const { api_.getField(state, kGlobalsIndex, name); }
  void setGlobal(LuaState* state, const char* name) const { api_.setField(state, kGlobalsIndex, name); }
  void pop(LuaState* state, int count) const { api_.setTop(state, -count - 1); }
  const char* toString(LuaState* state, int index) const { return api_.toLString(state, index, nullptr); }
  // Loads and runs a chunk; returns kOk or the error code, leaving the results or the error message on the stack.
  int doString(LuaState* state, const char* chunk) const;

  // The type name that Lua's own messages use ("no value", "nil", "number", ...).
  static const char* typeName(int type);

 private:
  std::string fileName_;
  void* handle_ = nullptr;
  LuaApi api_{};
};

}  // namespace Platform
