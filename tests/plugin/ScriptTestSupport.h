#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectHooks.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/script/ScriptEffect.h"
#include "effect/script/ScriptLoader.h"
#include "effect/script/ScriptMovement.h"
#include "effects/script/ScriptEdit.h"
#include "media/gpu/ResourceBuffer.h"
#include "plugin/ScriptService.h"
#include "plugin/script/LuaInstance.h"
#include "plugin/script/ScriptPluginInstance.h"
#include "render/VideoRenderContext.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

// Small stand-ins for the classes the built-in catalogue provides (an image source, an output that places the
// object by its items, and the four script classes), and a fixture that writes scripts into %Script%, builds
// the registry from them and runs them.
namespace kvtest::script {

// Runs the effect's section script as the script-backed classes do: a failure is logged and gives no image.
inline std::unique_ptr<Plugin::ScriptPluginInstance> runScript(Effect::ScriptEffect& effect,
                                                               Render::VideoRenderContext& context,
                                                               Effect::EffectBase::ImageHolder image = {}) {
  try {
    auto instance = effect.getResource()->plugin->createEffectInstance(effect, &context);
    instance->setObjectImage(std::move(image));
    instance->executeEffect(effect.getResource()->script);
    return instance;
  } catch (const std::exception& e) {
    System::Log::warn("kvtest::script::runScript", "script exception: %s", e.what());
    return nullptr;
  }
}

class TestSource : public Effect::EffectBase {
 public:
  static constexpr const wchar_t* kName = L"テスト源";
  TestSource() : EffectBase(kName, kSource, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<TestSource>(); }
};

// Places the object at its X, Y, Z items and scales it by its zoom item (percent).
class TestOutput : public Effect::EffectBase {
 public:
  static constexpr const wchar_t* kName = L"テスト出力";
  TestOutput() : EffectBase(kName, kOutput, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<TestOutput>(); }
  Render::OutputView& getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) override {
    result = static_cast<const Render::OutputView&>(context);
    result.transform.x += static_cast<float>(x.getValue(context));
    result.transform.y += static_cast<float>(y.getValue(context));
    result.transform.z += static_cast<float>(z.getValue(context));
    const auto factor = static_cast<float>(zoom.getValue(context) / 100.0);
    result.transform.sx *= factor;
    result.transform.sy *= factor;
    result.transform.sz *= factor;
    return result;
  }
  Effect::EffectItemNumber x{items, L"X", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber y{items, L"Y", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber z{items, L"Z", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber zoom{items, L"拡大率", 100, 0, 5000, 0.01};
};

// The four script classes, as the built-in catalogue will install them.
template <uint8_t Kind, uint8_t MediaType>
class TestScript : public Effect::ScriptEffect {
 public:
  TestScript() : ScriptEffect(nullptr, Kind, MediaType) {}
  std::shared_ptr<EffectBase> createInstance() override {
    auto instance = std::make_shared<TestScript>();
    instance->name = name;
    return instance;
  }
  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override {
    if (auto instance = runScript(*this, context)) result = instance->takeObjectImage();
    return result;
  }
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override {
    if (auto instance = runScript(*this, context, std::move(input))) result = instance->takeObjectImage();
    return result;
  }
};
using TestScriptInput = TestScript<Effect::EffectBase::kSource, Effect::EffectBase::kVideo>;
using TestScriptFilter = TestScript<Effect::EffectBase::kFilter, Effect::EffectBase::kVideo>;
using TestCameraScript = TestScript<Effect::EffectBase::kFilter, Effect::EffectBase::kCamera>;
using TestSceneChangeScript = TestScript<Effect::EffectBase::kControl, Effect::EffectBase::kVideo>;

inline void installScriptClasses() {
  using L = Effect::ScriptLoader;
  L::setClasses({L::classOf<TestScriptInput>(), L::classOf<TestScriptFilter>(), L::classOf<TestCameraScript>(),
                 L::classOf<TestSceneChangeScript>()});
}

// Fonts and figures the header tests name; the lists are built once per process, so every test gives the same.
inline void installFontsAndFigures() {
  Effect::EffectHooks& hooks = Effect::EffectHooks::get();
  hooks.fontFamilies = [] { return std::vector<std::wstring>{L"Noto Sans", L"Noto Serif", L"Quote \"Face\""}; };
  hooks.defaultFontFamily = [] { return std::wstring(L"Noto Sans"); };
  hooks.figureNames = [] { return std::vector<std::wstring>{L"円", L"四角形", L"三角形"}; };
}

// The script service for the fixture's lifetime, acquired as the program entry does.
struct ScriptServiceHolder {
  ScriptServiceHolder() : service(Plugin::ScriptService::acquire()) {}
  ~ScriptServiceHolder() { Plugin::ScriptService::release(); }
  Plugin::ScriptService& service;
};

// Writes a script file under %Script% (the name may hold a sub-folder) and returns its path.
inline std::wstring writeScript(const std::string& name, const std::string& text) {
  const std::wstring path = System::FileName::getExpandedPath(L"%Script%/" + System::utf8ToWide(name));
  System::File::createDirectory(System::FileName::getDirectory(path));
  kvtest::writeFile(System::wideToUtf8(path), text);
  return path;
}

inline void registerTestEffects(Effect::EffectService& registry) {
  registry.registerEffect<TestSource>();
  registry.registerEffect<TestOutput>();
  registry.registerEffect<Effect::ScriptEdit>();
}

class ScriptFixture : public ::testing::Test {
 protected:
  ScriptFixture() {
    System::File::removeFile(System::FileName::getExpandedPath(L"%AppData%/korvane2.ini"));
    installFontsAndFigures();
    installScriptClasses();
  }
  ~ScriptFixture() override {
    objects.clear();
    scene.reset();
    if (registry) System::Service<Effect::EffectService>::release();
    Plugin::LuaInstance::setRunLimits(Plugin::LuaInstance::kDefaultInstructionLimit,
                                      Plugin::LuaInstance::kDefaultMemoryLimit);
  }

  static std::wstring writeScript(const std::string& name, const std::string& text) {
    return kvtest::script::writeScript(name, text);
  }

  // Builds the registry: the test effects, then the scripts of %Script%.
  Effect::EffectService& buildRegistry() {
    Effect::EffectService::setCatalogue({&registerTestEffects, &Effect::ScriptLoader::loadScripts, {}});
    registry = &System::Service<Effect::EffectService>::acquire();
    scene = std::make_shared<Edit::Scene>(0, 0);
    scene->videoWidth = 640;
    scene->videoHeight = 360;
    return *registry;
  }

  // An object from `start` to `end` on a layer: the test source and output, then the named script filter (or a
  // script input replaces the source). Returns the object; the script effect is scriptOf(object).
  std::shared_ptr<Edit::Object> objectWith(const std::wstring& script, int32_t layer = 0, int32_t start = 0,
                                           int32_t end = 99) {
    auto object = scene->createObject(layer, start, end);
    std::shared_ptr<Effect::EffectBase> effect = registry->createEffect(script);
    EXPECT_TRUE(effect) << "not registered: " << System::wideToUtf8(script);
    if (effect && effect->kind == Effect::EffectBase::kSource) {
      object->effects.push_back(effect);
      object->effects.push_back(registry->createEffect(TestOutput::kName));
    } else {
      object->effects.push_back(registry->createEffect(TestSource::kName));
      object->effects.push_back(registry->createEffect(TestOutput::kName));
      if (effect) object->effects.push_back(effect);
    }
    scene->relayout();
    objects.push_back(object);
    return object;
  }
  static Effect::ScriptEffect& scriptOf(const std::shared_ptr<Edit::Object>& object) {
    for (const auto& effect : object->effects) {
      if (auto* script = dynamic_cast<Effect::ScriptEffect*>(effect.get())) return *script;
    }
    throw std::runtime_error("no script effect");
  }
  static TestOutput& outputOf(const std::shared_ptr<Edit::Object>& object) {
    return dynamic_cast<TestOutput&>(*object->effects.at(1));
  }

  // The object's video context at a frame.
  Render::VideoRenderContext contextOf(const std::shared_ptr<Edit::Object>& object, int32_t frame = 0) {
    Render::VideoRenderContext context;
    context.setSceneFrame(scene, frame);
    context.setObject(object);
    context.objectList = std::make_shared<Render::RenderContext::ObjectList>(1, object);
    return context;
  }

  // Runs the object's script at a frame and returns what it passed to mes (empty when the run failed).
  std::string run(const std::shared_ptr<Edit::Object>& object, int32_t frame = 0) {
    Render::VideoRenderContext context = contextOf(object, frame);
    return runIn(object, context);
  }
  std::string runIn(const std::shared_ptr<Edit::Object>& object, Render::VideoRenderContext& context) {
    auto instance = runScript(scriptOf(object), context);
    return instance ? System::wideToUtf8(instance->message) : std::string();
  }

  // A numeric item driven by a registered movement, on an object of `end - start + 1` frames.
  kvtest::LogCapture log;
  ScriptServiceHolder scripts;
  System::ServiceRef<Setting::SettingService> settings;
  Effect::EffectService* registry = nullptr;
  std::shared_ptr<Edit::Scene> scene;
  std::vector<std::shared_ptr<Edit::Object>> objects;
};

}  // namespace kvtest::script
