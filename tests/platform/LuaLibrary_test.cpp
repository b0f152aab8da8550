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
  ASSERT_EQ(lua.doString(state, "x = 6 * 7 return x .. ' ' .. jit.version"), Platform::LuaLibrary::kOk);
  std::string result = lua.toString(state, -1);
  EXPECT_EQ(result.rfind("42 LuaJIT 2.1", 0), 0u) << result;
  lua.pop(state, 1);
  lua.getGlobal(state, "x");
  EXPECT_EQ(api.toNumber(state, -1), 42.0);
  lua.pop(state, 1);

  EXPECT_EQ(lua.doString(state, "return +"), Platform::LuaLibrary::kSyntaxError);
  lua.pop(state, 1);
  EXPECT_EQ(lua.doString(state, "error('boom')"), Platform::LuaLibrary::kRuntimeError);
  EXPECT_NE(std::string(lua.toString(state, -1)).find("boom"), std::string::npos);
  EXPECT_EQ(api.getTop(state), 1);
  api.close(state);
}

TEST(LuaLibrary, MissingLibraryRaises) {
  kvtest::LogCapture log;
  EXPECT_THROW(Platform::LuaLibrary("libkorvane2-no-such-lua.so"), std::runtime_error);
  ASSERT_FALSE(log.records().empty());
  EXPECT_NE(log.records().back().text.find("failed to load the Lua library."), std::string::npos);
}
