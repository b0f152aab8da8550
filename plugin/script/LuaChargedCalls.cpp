/*
 * Wraps a few library functions of a Lua state so each call first charges the run's work bound
 * with an estimate of what it will walk, then hands on to the function it replaced. install puts a
 * C closure in place of each function, with the original as upvalue 1 and its Cost as upvalue 2.
 * call reads the Cost back and estimates units from the first argument's length or the state's
 * heap size. It charges the instance and ends the run when the cost cannot be afforded; forward
 * then calls the original with the same arguments and returns all of its results.
 */
#include "plugin/script/LuaChargedCalls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugin/script/LuaInstance.h"
#include "plugin/script/ScriptApi.h"

namespace Plugin {
namespace {

using Platform::LuaLibrary;

// The argument when it reads as a number, else the fallback, so an absent argument takes the
// library's own default.
double optionalNumber(const Platform::LuaApi& api, Platform::LuaState* state, int index, double fallback) {
  return api.isNumber(state, index) != 0 ? api.toNumber(state, index) : fallback;
}

}  // namespace

void LuaChargedCalls::install(const Platform::LuaApi& api, Platform::LuaState* state) {
  const struct {
    const char* table;  // null: a global function
    const char* name;
    Cost cost;
  } wrapped[] = {
      {"table", "insert", kInsert}, {"table", "remove", kRemove},          {"table", "sort", kSort},
      {"table", "concat", kConcat}, {nullptr, "collectgarbage", kCollect},
  };
  for (const auto& entry : wrapped) {
    // For a table member the owning table sits at -2 once the function is pushed above it; a
    // global is stored straight back into the globals.
    const int owner = entry.table ? -2 : LuaLibrary::kGlobalsIndex;
    if (entry.table) {
      api.getField(state, LuaLibrary::kGlobalsIndex, entry.table);
      // A missing library table is popped and its entries are left unwrapped.
      if (api.type(state, -1) != LuaLibrary::kTypeTable) {
        api.setTop(state, -2);
        continue;
      }
    }
    api.getField(state, entry.table ? -1 : LuaLibrary::kGlobalsIndex, entry.name);
    if (api.type(state, -1) == LuaLibrary::kTypeFunction) {
      api.pushInteger(state, entry.cost);
      // The closure takes the original function and the cost as its two upvalues, popping both,
      // and replaces the entry under the same name.
      api.pushCClosure(state, &ScriptApi::function<&LuaChargedCalls::call>, 2);
      api.setField(state, owner, entry.name);
    } else {
      // An absent or non-function entry stays as it is; only the value just read is popped.
      api.setTop(state, -2);
    }
    // Pops the library table so the stack is back where the entry started.
    if (entry.table) api.setTop(state, -2);
  }
}

int LuaChargedCalls::call(LuaInstance& instance, Platform::LuaState* state) {
  const Platform::LuaApi& api = instance.api();
  const int arguments = api.getTop(state);
  const bool table = api.type(state, 1) == LuaLibrary::kTypeTable;
  // The length of the first argument when it is a table; for example table.sort on 1023 elements
  // costs 1023 × log2(1024) = 10230 units.
  const double length = table ? static_cast<double>(api.objLen(state, 1)) : 0.0;
  double cost = 0.0;
  switch (static_cast<Cost>(api.toInteger(state, LuaLibrary::upvalueIndex(2)))) {
    // Appending and removing the last element move nothing; a position moves what follows it.
    case kInsert: cost = arguments >= 3 ? length : 0.0; break;
    // Removing at a position moves the elements after it, so it is charged the length; removing
    // the last element costs nothing.
    case kRemove: cost = arguments >= 2 ? length : 0.0; break;
    case kSort: cost = length * std::log2(length + 1.0); break;
    case kConcat:
      // concat walks elements i through j, which default to 1 and the length: for a table of
      // length 10 with i=3 and j=5 the cost is 3, and a reversed range costs 0.
      cost = std::max(0.0, optionalNumber(api, state, 4, length) - optionalNumber(api, state, 3, 1.0) + 1.0);
      break;
    case kCollect: {
      const char* option = api.isString(state, 1) != 0 ? api.toLString(state, 1, nullptr) : nullptr;
      if (option == nullptr || std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0) {
        // A full collection or a step is charged by the heap size: kilobytes × 1024 bytes, divided
        // by kBytesPerInstruction.
        cost = static_cast<double>(api.gc(state, LuaLibrary::kGcCount, 0)) * 1024.0 /
               static_cast<double>(LuaInstance::kBytesPerInstruction);
      }
      break;
    }
  }
  // The cost is compared with what remains before anything is charged, so a call the run cannot
  // afford ends the run before the library walks anything.
  if (cost > static_cast<double>(instance.remainingWork())) instance.stopRun(state);
  instance.chargeWork(state, static_cast<int64_t>(cost));
  return forward(api, state, LuaLibrary::upvalueIndex(1));
}

int LuaChargedCalls::forward(const Platform::LuaApi& api, Platform::LuaState* state, int function) {
  const int arguments = api.getTop(state);
  api.pushValue(state, function);
  for (int i = 1; i <= arguments; ++i) api.pushValue(state, i);
  // The stack now holds the original arguments with all the results above them, so the count of
  // results is the new top minus the arguments.
  api.call(state, arguments, LuaLibrary::kMultipleResults);
  return api.getTop(state) - arguments;
}

}  // namespace Plugin
