#pragma once

#include "platform/lua/LuaLibrary.h"

namespace Plugin {

class LuaInstance;

// Library functions whose one call walks a whole table or the whole state (table.insert and table.remove at a
// position, table.sort, table.concat, a collection through collectgarbage) without a Lua instruction between:
// each is wrapped so that its call first charges what it will walk to the run's bound, and a call the run can no
// longer afford ends the run before it starts.
class LuaChargedCalls {
 public:
  // Wraps the functions in a state whose libraries are open.
  static void install(const Platform::LuaApi& api, Platform::LuaState* state);

  // The wrapper: upvalue 1 the library's function, upvalue 2 what its calls cost (a Cost).
  static int call(LuaInstance& instance, Platform::LuaState* state);
  // Calls the function at an index (an upvalue) with the running call's arguments and passes its results on.
  static int forward(const Platform::LuaApi& api, Platform::LuaState* state, int function);

 private:
  enum Cost : int { kInsert, kRemove, kSort, kConcat, kCollect };
};

}  // namespace Plugin
