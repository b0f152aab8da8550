#include "plugin/script/LuaBase.h"

#include <cstdlib>

#include "plugin/script/LuaInstance.h"
#include "plugin/script/LuaSandbox.h"
#include "plugin/script/ScriptApi.h"
#include "system/Exception.h"

namespace Plugin {
namespace {

constexpr const char* kPlace = "Plugin::LuaBase::createLuaState";

// The table of the state being set up: the setup runs inside a protected call, which passes nothing typed.
thread_local const Platform::LuaApi* settingUp = nullptr;

int setUpFunction(Platform::LuaState* state) {
  const Platform::LuaApi& api = *settingUp;
  api.openLibs(state);
  api.registerLib(state, "_G", ScriptApi::globalFunctions());
  api.registerLib(state, "obj", ScriptApi::objectFunctions());
  // The registered table is kept where scripts cannot reach it: every run puts it back as the global obj.
  api.pushValue(state, -1);
  api.setField(state, Platform::LuaLibrary::kRegistryIndex, LuaInstance::kObjectTableKey);
  LuaSandbox::install(api, state);
  return 0;
}

}  // namespace

LuaBase::LuaBase(std::wstring displayName, std::string key, std::wstring moduleFileName)
    : ScriptPlugin(std::move(displayName), std::move(key), std::move(moduleFileName)) {}

LuaBase::~LuaBase() {
  if (isLoaded()) {
    for (Platform::LuaState* state : statePool) api().close(state);
    freeModule();
  }
  statePool.clear();
  accounts.clear();
  depth = 0;
}

void* LuaBase::allocate(void* account, void* block, size_t oldSize, size_t newSize) {
  auto& memory = *static_cast<MemoryAccount*>(account);
  if (block == nullptr) oldSize = 0;
  if (newSize == 0) {
    std::free(block);
    memory.used -= oldSize;
    return nullptr;
  }
  // Growing past the limit fails as running out of memory does: the run ends with Lua's memory error. Shrinking
  // never fails (Lua relies on it).
  const auto limit = static_cast<size_t>(std::max<int64_t>(LuaInstance::memoryLimit(), 0)) * 1024;
  if (newSize > oldSize) {
    if (memory.used - oldSize + newSize > limit) return nullptr;
    const auto budget = static_cast<uint64_t>(std::max<int64_t>(LuaInstance::instructionLimit(), 0));
    if ((memory.given + newSize) / LuaInstance::kBytesPerInstruction > budget) return nullptr;
  }
  void* resized = std::realloc(block, newSize);
  if (resized == nullptr) return newSize <= oldSize ? block : nullptr;
  memory.used = memory.used - oldSize + newSize;
  if (newSize > oldSize) memory.given += newSize;
  return resized;
}

std::unique_ptr<ScriptPluginInstance> LuaBase::createMovementInstance(const Effect::ScriptMovement& movement,
                                                                      const Effect::EffectItemNumber& item,
                                                                      const Render::FramePosition& targetSection,
                                                                      const Render::RenderContext* context) {
  return std::make_unique<LuaInstance>(*this, movement, item, targetSection, context);
}

std::unique_ptr<ScriptPluginInstance> LuaBase::createEffectInstance(Effect::ScriptEffect& effect,
                                                                    Render::VideoRenderContext* context) {
  return std::make_unique<LuaInstance>(*this, effect, context);
}

Platform::LuaState* LuaBase::createLuaState() {
  const int32_t d = depth;
  if (d < static_cast<int32_t>(statePool.size())) {
    depth = d + 1;
    return statePool[d];
  }
  if (d >= kMaxDepth) throw System::Exception::fromMessage(kPlace, "lua recursive call limit exceeded.");
  loadModule(moduleFileName);
  // The program's allocator bounds a state's memory and counts what a run is given; a LuaJIT built for the 2 GB
  // address range refuses any allocator but its own (and keeps itself in that range): the count hook's check is
  // then its only memory bound, and the bytes it gives go uncounted.
  auto account = std::make_unique<MemoryAccount>();
  Platform::LuaState* state = api().newStateWithAllocator(&LuaBase::allocate, account.get());
  if (state == nullptr) state = api().newState();
  if (state == nullptr) throw System::Exception::fromMessage(kPlace, "luaL_newstate() failed.");
  try {
    setUpState(state);
  } catch (...) {
    api().close(state);
    throw;
  }
  statePool.push_back(state);
  accounts.push_back(std::move(account));
  depth = d + 1;
  return state;
}

void LuaBase::setUpState(Platform::LuaState* state) {
  const Platform::LuaApi& table = api();
  settingUp = &table;
  const int status = table.cpcall(state, &setUpFunction, nullptr);
  settingUp = nullptr;
  if (status != Platform::LuaLibrary::kOk) {
    const char* message = table.toLString(state, -1, nullptr);
    const std::string text = message ? message : "error object is not a string";
    table.setTop(state, 0);
    throw System::Exception::fromMessage(kPlace, "failed to set up the lua state.", text.c_str());
  }
  table.setTop(state, 0);
}

}  // namespace Plugin
