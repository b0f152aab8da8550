#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/script/LuaModule.h"
#include "plugin/script/ScriptPlugin.h"

namespace Plugin {

// A language served by the Lua C API. It owns one interpreter state per nesting depth (a script that starts
// another script runs one level deeper; at most four levels) and one recursive lock that every running instance
// holds for its whole life, so scripts of the language run one at a time and nest on one thread.
class LuaBase : public ScriptPlugin, public LuaModule {
 public:
  static constexpr int32_t kMaxDepth = 4;

  LuaBase(std::wstring displayName, std::string key, std::wstring moduleFileName);
  ~LuaBase() override;

  std::unique_ptr<ScriptPluginInstance> createMovementInstance(const Effect::ScriptMovement& movement,
                                                               const Effect::EffectItemNumber& item,
                                                               const Render::FramePosition& targetSection,
                                                               const Render::RenderContext* context) override;
  std::unique_ptr<ScriptPluginInstance> createEffectInstance(Effect::ScriptEffect& effect,
                                                             Render::VideoRenderContext* context) override;

  // The state for the next nesting depth, made on first need and reused afterwards (its globals stay). The
  // caller holds the lock. The fifth level throws "lua recursive call limit exceeded.".
  Platform::LuaState* createLuaState();
  // The instance of the innermost depth ended.
  void releaseLuaState() { --depth; }

  std::recursive_mutex& getLock() { return lock; }
  int32_t getDepth() const { return depth; }

  // The memory a state holds and the bytes it was given since the start of the current run, kept by the
  // allocator where the library lets the program allocate for it. Big blocks cost time to fill or copy without
  // many instructions, so what a run is given counts against its bound too (LuaInstance::kBytesPerInstruction).
  struct MemoryAccount {
    size_t used = 0;
    uint64_t given = 0;
  };
  // The account of the state at a nesting depth (0 for the outermost).
  MemoryAccount& account(int32_t stateDepth) { return *accounts.at(static_cast<size_t>(stateDepth)); }

 private:
  // Opens the libraries and registers the script API into a new state, inside a protected call.
  void setUpState(Platform::LuaState* state);

  static void* allocate(void* account, void* block, size_t oldSize, size_t newSize);

  std::vector<Platform::LuaState*> statePool;
  std::vector<std::unique_ptr<MemoryAccount>> accounts;
  int32_t depth = 0;
  std::recursive_mutex lock;
};

}  // namespace Plugin
