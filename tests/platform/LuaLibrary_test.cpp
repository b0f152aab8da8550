/*
 * Tests the runtime loader for a Lua shared library. It covers loading by file name, binding the
 * function table into LuaApi, running chunks, reading results, and refusing libraries that are
 * missing or lack the Lua functions. Both the LuaJIT and the Lua 5.1 libraries are exercised.
 * Failures are checked through exceptions, the reason string from open, and LogCapture records.
 */
#include "platform/lua/LuaLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"

TEST(LuaLibrary, LoadsLuaJitByFileNameAndRunsALine) {
  Platform::LuaLibrary lua("libluajit-5.1.so.2");
  const Platform::LuaApi& api = lua.api();
  Platform::LuaState* state = api.newState();
  ASSERT_NE(state, nullptr);
  api.openLibs(state);
  // The chunk sets the global x and returns one string, which is left on top of the stack at index
  // -1.
  ASSERT_EQ(lua.doString(state, "x = 6 * 7 return x .. ' ' .. jit.version"), Platform::LuaLibrary::kOk);
  std::string result = lua.toString(state, -1);
  // rfind at position 0 tests only the prefix, so any 2.1 release passes.
  EXPECT_EQ(result.rfind("42 LuaJIT 2.1", 0), 0u) << result;
  lua.pop(state, 1);
  lua.getGlobal(state, "x");
  EXPECT_EQ(api.toNumber(state, -1), 42.0);
  lua.pop(state, 1);

  // A syntax error leaves a message on the stack; popping it is what makes the later stack height
  // exactly 1.
  EXPECT_EQ(lua.doString(state, "return +"), Platform::LuaLibrary::kSyntaxError);
  lua.pop(state, 1);
  EXPECT_EQ(lua.doString(state, "error('boom')"), Platform::LuaLibrary::kRuntimeError);
  EXPECT_NE(std::string(lua.toString(state, -1)).find("boom"), std::string::npos);
  // Only the runtime error's message remains, since every earlier result was popped.
  EXPECT_EQ(api.getTop(state), 1);
  api.close(state);
}

TEST(LuaLibrary, MissingLibraryRaises) {
  kvtest::LogCapture log;
  EXPECT_THROW(Platform::LuaLibrary("libkorvane2-no-such-lua.so"), std::runtime_error);
  ASSERT_FALSE(log.records().empty());
  EXPECT_NE(log.records().back().text.find("failed to load the Lua library."), std::string::npos);
}

// Both run times export every function of the table; a library without them is refused and left unloaded, and
// the step-by-step load names the first function it lacks.
TEST(LuaLibrary, BindsTheWholeTableOfBothRunTimesAndRefusesOthers) {
  for (const char* name : {"libluajit-5.1.so.2", "liblua5.1.so.0"}) {
    Platform::LuaLibrary lua(name);
    // LuaApi is read as a plain array of pointers sized from the struct, so every slot must be
    // non-null after the constructor has bound it.
    const auto* slots = reinterpret_cast<void* const*>(&lua.api());
    for (size_t i = 0; i < sizeof(Platform::LuaApi) / sizeof(void*); ++i) EXPECT_NE(slots[i], nullptr) << name << " " << i;
    Platform::LuaState* state = lua.api().newState();
    lua.api().openLibs(state);
    ASSERT_EQ(lua.doString(state, "return _VERSION"), Platform::LuaLibrary::kOk);
    EXPECT_STREQ(lua.toString(state, -1), "Lua 5.1");
    lua.api().close(state);
  }
  kvtest::LogCapture log;
  // libc loads but has none of the Lua functions, so the constructor throws.
  EXPECT_THROW(Platform::LuaLibrary("libc.so.6"), std::runtime_error);
  Platform::LuaLibrary partial;
  std::string reason;
  ASSERT_TRUE(partial.open("libc.so.6", &reason)) << reason;
  // bind reports the first missing name in table order.
  EXPECT_STREQ(partial.bind(), "luaL_checknumber");
  partial.close();
  EXPECT_FALSE(partial.isOpen());
  // A failed open fills reason with a message that names the library.
  EXPECT_FALSE(partial.open("libkorvane2-no-such-lua.so", &reason));
  EXPECT_NE(reason.find("libkorvane2-no-such-lua.so"), std::string::npos);
}
