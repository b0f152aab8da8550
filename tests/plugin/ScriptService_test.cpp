#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "plugin/script/LuaBase.h"
#include "plugin/ScriptTestSupport.h"

namespace {

using kvtest::script::ScriptFixture;

// A language whose library is the given file (one that is missing, or one that lacks the Lua functions).
class OtherLanguage : public Plugin::LuaBase {
 public:
  explicit OtherLanguage(const wchar_t* module) : LuaBase(L"Other", "other", module) {}
};

class ScriptServiceTest : public ScriptFixture {
 protected:
  void SetUp() override { buildRegistry(); }

  Plugin::LuaBase& language(const char* key) {
    return dynamic_cast<Plugin::LuaBase&>(*scripts.service.findScriptPlugin(key));
  }
  // A movement instance of a language running a chunk, for code that needs no effect.
  double runChunk(Plugin::ScriptPlugin& plugin, const std::string& chunk, Effect::EffectItemNumber& item) {
    auto instance = plugin.createMovementInstance(movement, item, position, &context);
    return instance->executeMovement(chunk);
  }

  std::vector<Effect::EffectItem*> items;
  Effect::ScriptMovement movement{L"テスト", "", L"/tmp"};
  Render::FramePosition position;
  Render::RenderContext context;
};

TEST_F(ScriptServiceTest, RegistersBothLanguagesAndFindsThemByKey) {
  EXPECT_EQ(scripts.service.findScriptPlugin("lua")->displayName, L"Lua5.1.4");
  EXPECT_EQ(scripts.service.findScriptPlugin("luaJIT")->displayName, L"LuaJIT2.1");
  EXPECT_EQ(scripts.service.findScriptPlugin(nullptr), scripts.service.findScriptPlugin("luaJIT"));
  EXPECT_TRUE(log.contains("INFO", "Plugin::ScriptService::registerPlugin", "register script plugin [Lua5.1.4]"));
  try {
    scripts.service.findScriptPlugin("python");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("not found script plugin."), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("python"), std::string::npos);
  }
  // The language of each key is really that run time.
  Effect::EffectItemNumber item(items, L"v", 0, 0, 1, 1);
  EXPECT_EQ(runChunk(language("luaJIT"), "return jit and 1 or 0", item), 1.0);
  EXPECT_EQ(runChunk(language("lua"), "return jit and 1 or 0", item), 0.0);
}

// A library that cannot be loaded, or that lacks the functions, leaves the language unloaded and unlocked, and
// every later run tries again.
TEST_F(ScriptServiceTest, AMissingOrWrongLibraryFailsEachRunAndIsTriedAgain) {
  Effect::EffectItemNumber item(items, L"v", 0, 0, 1, 1);
  const struct {
    const wchar_t* module;
    const char* call;
  } cases[] = {{L"libkorvane2-missing.so", "LoadLibrary"}, {L"libc.so.6", "GetProcAddress"}};
  for (const auto& c : cases) {
    OtherLanguage broken(c.module);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        broken.createMovementInstance(movement, item, position, &context);
        ADD_FAILURE() << "created";
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.call), std::string::npos) << e.what();
      }
      EXPECT_FALSE(broken.isLoaded());
      EXPECT_EQ(broken.getDepth(), 0);
      EXPECT_TRUE(broken.getLock().try_lock());
      broken.getLock().unlock();
    }
    int loads = 0;
    for (const auto& r : log.records()) {
      if (r.text == "load script module [" + System::wideToUtf8(c.module) + "]") ++loads;
    }
    EXPECT_EQ(loads, 2);
  }
  EXPECT_TRUE(log.contains("INFO", "Plugin::LuaModule::freeModule", "free script module"));
}

// One state per depth, at most four: the fifth nested instance fails and the four go on; globals stay with
// their state (language and depth).
TEST_F(ScriptServiceTest, StatesArePerDepthAndLanguageAndNestAtMostFourDeep) {
  Effect::EffectItemNumber item(items, L"v", 0, 0, 1, 1);
  Plugin::LuaBase& jit = language("luaJIT");
  const std::string counter = "counter = (counter or 0) + 1 return counter";
  EXPECT_EQ(runChunk(jit, counter, item), 1.0);
  EXPECT_EQ(runChunk(jit, counter, item), 2.0);
  EXPECT_EQ(runChunk(language("lua"), counter, item), 1.0);
  {
    std::vector<std::unique_ptr<Plugin::ScriptPluginInstance>> nested;
    for (int depth = 0; depth < 4; ++depth) nested.push_back(jit.createMovementInstance(movement, item, position, &context));
    EXPECT_EQ(jit.getDepth(), 4);
    try {
      jit.createMovementInstance(movement, item, position, &context);
      ADD_FAILURE() << "a fifth level";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("lua recursive call limit exceeded."), std::string::npos);
    }
    EXPECT_EQ(jit.getDepth(), 4);
    // The innermost runs at depth 4 (its own globals), the outermost still has the counter.
    EXPECT_EQ(nested.back()->executeMovement(counter), 1.0);
    nested.pop_back();
    while (nested.size() > 1) nested.pop_back();
    EXPECT_EQ(nested.front()->executeMovement(counter), 3.0);
  }
  EXPECT_EQ(jit.getDepth(), 0);
}

// Each thread has its own current instance: while a Lua 5.1 instance is alive on another thread, a LuaJIT run
// here reads its own item (and calls its own library), and the other run reads its own.
TEST_F(ScriptServiceTest, InstancesOfTwoLanguagesOnTwoThreadsKeepTheirOwnRuns) {
  Effect::EffectItemNumber five(items, L"five", 0, 0, 10, 1);
  five.values = {1, 2, 3, 4, 5};
  Effect::EffectItemNumber three(items, L"three", 0, 0, 10, 1);
  three.values = {1, 2, 3};
  auto here = language("luaJIT").createMovementInstance(movement, five, position, &context);
  std::promise<void> created;
  std::promise<void> go;
  std::promise<double> other;
  std::thread thread([&] {
    try {
      auto there = language("lua").createMovementInstance(movement, three, position, &context);
      created.set_value();
      go.get_future().wait();
      other.set_value(there->executeMovement("return obj.getpoint('num')"));
    } catch (...) {
      other.set_exception(std::current_exception());
    }
  });
  created.get_future().wait();
  EXPECT_EQ(here->executeMovement("return obj.getpoint('num')"), 5.0);
  go.set_value();
  thread.join();
  EXPECT_EQ(other.get_future().get(), 3.0);
}

}  // namespace
