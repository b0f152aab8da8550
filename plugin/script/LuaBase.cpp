#include "plugin/script/LuaBase.h"

#include "plugin/script/LuaInstance.h"
#include "plugin/script/ScriptApi.h"
#include "system/Exception.h"

namespace Plugin {
namespace {

constexpr const char* kPlace = "Plugin::LuaBase::createLuaState";

// The table of the state being set up (the setup runs inside a protected call, which passes nothing else).
thread_local const Platform::LuaApi* setUpApi = nullptr;

int setUpFunction(Platform::LuaState* state) {
  const Platform::LuaApi& api = *setUpApi;
  api.openLibs(state);
  api.registerLib(state, "_G", ScriptApi::globalFunctions());
  api.registerLib(state, "obj", ScriptApi::objectFunctions());
  // The registered table is kept where scripts cannot reach it: every run puts it back as the global obj.
  api.pushValue(state, -1);
  api.setField(state, Platform::LuaLibrary::kRegistryIndex, LuaInstance::kObjectTableKey);
  // Compiled traces never call the count hook that bounds a run, so LuaJIT interprets; every script API call
  // leaves compiled code anyway.
  api.getField(state, Platform::LuaLibrary::kGlobalsIndex, "jit");
  if (api.type(state, -1) == Platform::LuaLibrary::kTypeTable) {
    api.getField(state, -1, "off");
    if (api.type(state, -1) == Platform::LuaLibrary::kTypeFunction) api.call(state, 0, 0);
  }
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
  depth = 0;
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
  Platform::LuaState* state = api().newState();
  if (state == nullptr) throw System::Exception::fromMessage(kPlace, "luaL_newstate() failed.");
  try {
    setUpState(state);
  } catch (...) {
    api().close(state);
    throw;
  }
  statePool.push_back(state);
  depth = d + 1;
  return state;
}

void LuaBase::setUpState(Platform::LuaState* state) {
  const Platform::LuaApi& table = api();
  setUpApi = &table;
  table.pushCClosure(state, &setUpFunction, 0);
  const int status = table.pcall(state, 0, 0, 0);
  setUpApi = nullptr;
  if (status != Platform::LuaLibrary::kOk) {
    const char* message = table.toLString(state, -1, nullptr);
    const std::string text = message ? message : "error object is not a string";
    table.setTop(state, 0);
    throw System::Exception::fromMessage(kPlace, "failed to set up the lua state.", text.c_str());
  }
  table.setTop(state, 0);
}

}  // namespace Plugin
