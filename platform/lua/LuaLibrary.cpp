/*
 * Loads a Lua shared library at run time with dlopen and fills LuaApi's function pointers by
 * looking up each exported name with dlsym. The constructor runs open() and then bind(), and
 * throws if either fails; when a function is missing it unloads the library before throwing. The
 * default constructor leaves these steps to the caller, who must call open() before bind().
 * close() unloads the library and zeroes every pointer. doString() and typeName() build on the
 * bound table.
 */
#include "platform/lua/LuaLibrary.h"

#include <dlfcn.h>

#include <cstring>

#include "system/Exception.h"

namespace Platform {
namespace {

// One slot of the table and its exported name, in binding order.
struct Binding {
  void* field;  // the function pointer's storage
  const char* name;
};

// The static_assert makes sure the function pointer fills exactly one void*, so bind() can copy a
// dlsym address into it byte for byte through the untyped field address.
template <class F>
Binding slot(F& function, const char* name) {
  static_assert(sizeof(F) == sizeof(void*));
  return {&function, name};
}

}  // namespace

LuaLibrary::LuaLibrary(const std::string& fileName) {
  std::string reason;
  if (!open(fileName, &reason)) {
    throw System::Exception::fromMessage("Platform::LuaLibrary::LuaLibrary", "failed to load the Lua library.",
                                         reason.c_str());
  }
  // bind() returns the name of the first function it could not find, or null when it bound all of
  // them.
  if (const char* missing = bind()) {
    const std::string name = missing;
    close();
    throw System::Exception::fromMessage("Platform::LuaLibrary::LuaLibrary", "Lua function not found.",
                                         name.c_str());
  }
}

LuaLibrary::~LuaLibrary() { close(); }

bool LuaLibrary::open(const std::string& fileName, std::string* reason) {
  // Any library already loaded is unloaded first, so calling open() again replaces it and clears
  // the old pointers.
  close();
  fileName_ = fileName;
  // Clears any pending loader message so that the text read after a failure belongs to this
  // dlopen. RTLD_NOW resolves every symbol at load time, so a broken dependency fails here instead
  // of at the first call.
  dlerror();
  handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* text = dlerror();
    // Falls back to the file name when the loader gives no text.
    if (reason) *reason = text ? text : fileName;
    return false;
  }
  return true;
}

const char* LuaLibrary::bind() {
  // With no library loaded, the first name in the table is reported as missing.
  if (handle_ == nullptr) return "luaL_checknumber";
  // Each entry points at its own LuaApi field, so the order of the entries does not decide which
  // field gets which name. The order only decides which missing name is reported and which fields
  // are already bound when that happens.
  const Binding table[] = {
      slot(api_.checkNumber, "luaL_checknumber"),
      slot(api_.checkInteger, "luaL_checkinteger"),
      slot(api_.checkLString, "luaL_checklstring"),
      slot(api_.pcall, "lua_pcall"),
      slot(api_.toLString, "lua_tolstring"),
      slot(api_.loadString, "luaL_loadstring"),
      slot(api_.setTop, "lua_settop"),
      slot(api_.registerLib, "luaL_register"),
      slot(api_.openLibs, "luaL_openlibs"),
      slot(api_.newState, "luaL_newstate"),
      slot(api_.close, "lua_close"),
      slot(api_.pushNumber, "lua_pushnumber"),
      slot(api_.setField, "lua_setfield"),
      slot(api_.pushNil, "lua_pushnil"),
      slot(api_.getField, "lua_getfield"),
      slot(api_.toNumber, "lua_tonumber"),
      slot(api_.toInteger, "lua_tointeger"),
      slot(api_.pushInteger, "lua_pushinteger"),
      slot(api_.getTop, "lua_gettop"),
      slot(api_.createTable, "lua_createtable"),
      slot(api_.pushBoolean, "lua_pushboolean"),
      slot(api_.isNumber, "lua_isnumber"),
      slot(api_.isString, "lua_isstring"),
      slot(api_.setHook, "lua_sethook"),
      slot(api_.error, "luaL_error"),
      slot(api_.setTable, "lua_settable"),
      slot(api_.type, "lua_type"),
      slot(api_.getTable, "lua_gettable"),
      slot(api_.pushString, "lua_pushstring"),
      slot(api_.pushLightUserdata, "lua_pushlightuserdata"),
      slot(api_.toUserdata, "lua_touserdata"),
      slot(api_.toBoolean, "lua_toboolean"),
      slot(api_.isUserdata, "lua_isuserdata"),
      slot(api_.newUserdata, "lua_newuserdata"),
      slot(api_.next, "lua_next"),
      slot(api_.objLen, "lua_objlen"),
      slot(api_.rawGet, "lua_rawget"),
      slot(api_.loadBuffer, "luaL_loadbuffer"),
      slot(api_.pushCClosure, "lua_pushcclosure"),
      slot(api_.pushValue, "lua_pushvalue"),
      slot(api_.pushLString, "lua_pushlstring"),
      slot(api_.call, "lua_call"),
      slot(api_.raiseError, "lua_error"),
      slot(api_.gc, "lua_gc"),
      slot(api_.rawGetI, "lua_rawgeti"),
      slot(api_.rawSetI, "lua_rawseti"),
      slot(api_.checkStack, "lua_checkstack"),
      slot(api_.cpcall, "lua_cpcall"),
      slot(api_.newStateWithAllocator, "lua_newstate"),
      slot(api_.setFenv, "lua_setfenv"),
      slot(api_.replace, "lua_replace"),
  };
  // The entry count must equal the number of pointers in LuaApi, so a field added without a name,
  // or a name without a field, fails to compile.
  static_assert(sizeof(table) / sizeof(table[0]) == sizeof(LuaApi) / sizeof(void*),
                "every field of the table has its name");
  for (const Binding& binding : table) {
    void* address = dlsym(handle_, binding.name);
    if (address == nullptr) return binding.name;
    // Copying the bytes stores the address without casting an object pointer to a function
    // pointer.
    std::memcpy(binding.field, &address, sizeof(address));
  }
  return nullptr;
}

void LuaLibrary::close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  // The table is reset so that no pointer outlives the unloaded library.
  api_ = LuaApi{};
}

// Behaves like luaL_dostring: a load error code comes back without running anything, and
// kMultipleResults keeps every result of the chunk.
int LuaLibrary::doString(LuaState* state, const char* chunk) const {
  int result = api_.loadString(state, chunk);
  if (result != kOk) return result;
  return api_.pcall(state, 0, kMultipleResults, 0);
}

// Light and full userdata are both named "userdata"; kTypeNone and every unknown code give "no
// value".
const char* LuaLibrary::typeName(int type) {
  switch (type) {
    case kTypeNil: return "nil";
    case kTypeBoolean: return "boolean";
    case kTypeLightUserdata: return "userdata";
    case kTypeNumber: return "number";
    case kTypeString: return "string";
    case kTypeTable: return "table";
    case kTypeFunction: return "function";
    case kTypeUserdata: return "userdata";
    case kTypeThread: return "thread";
    default: return "no value";
  }
}

}  // namespace Platform
