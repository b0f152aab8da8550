#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemLayerRange.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effects/audio/AudioFadeFilter.h"
#include "effects/output/AudioOutput.h"
#include "effects/output/MovieOutput.h"
#include "effects/output/VideoOutput.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace kvtest {

// Stand-ins for the built-in effect classes that the edit model names (sources, filters and controls) while the
// real classes do not exist yet; they carry a few items of each kind the model handles and nothing else. The
// outputs and the audio fade are the real classes.
namespace names {
inline constexpr wchar_t kImage[] = L"画像ファイル";
inline constexpr wchar_t kSound[] = L"音声ファイル";
inline constexpr wchar_t kMovie[] = L"動画ファイル";
inline constexpr wchar_t kFigure[] = L"図形";
inline constexpr wchar_t kText[] = L"テキスト";
inline constexpr wchar_t kDraw[] = L"標準描画";
inline constexpr wchar_t kSoundOut[] = L"音声再生";
inline constexpr wchar_t kMovieOut[] = L"映像再生";
inline constexpr wchar_t kParticle[] = L"パーティクル出力";
inline constexpr wchar_t kBlur[] = L"ぼかし";
inline constexpr wchar_t kVolume[] = L"音量フェード";
inline constexpr wchar_t kMosaic[] = L"モザイク";
inline constexpr wchar_t kEcho[] = L"エコー";
inline constexpr wchar_t kLens[] = L"カメラ効果";
inline constexpr wchar_t kGroup[] = L"グループ制御";
inline constexpr wchar_t kCamera[] = L"カメラ制御";
inline constexpr wchar_t kSceneChange[] = L"シーンチェンジ";
inline constexpr wchar_t kFragile[] = L"書き出し失敗";
inline constexpr wchar_t kPosition[] = L"座標移動";
}  // namespace names

template <const wchar_t* Name, uint8_t Kind, uint8_t Media, uint8_t Type>
class StandIn : public Effect::EffectBase {
 public:
  StandIn() : EffectBase(Name, Kind, Media, Type, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<StandIn>(); }
  Effect::EffectItemNumber x{items, L"X", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber y{items, L"Y", 0, -10000, 10000, 1};
};

// The events the edit model sent a source.
class EventRecorder {
 public:
  virtual ~EventRecorder() = default;
  std::vector<int32_t> events;
  std::vector<const void*> data;
};

// A source with a file item that records the events the edit model sends it.
template <const wchar_t* Name, uint8_t Media>
class Source : public StandIn<Name, 1, Media, Media>, public EventRecorder {
 public:
  std::shared_ptr<Effect::EffectBase> createInstance() override { return std::make_shared<Source>(); }
  bool itemEvent(const Effect::EffectEvent& event) override {
    events.push_back(event.code);
    data.push_back(event.data);
    if (event.code == Effect::EffectEvent::kFileGiven) file.path = *static_cast<const std::wstring*>(event.data);
    return true;
  }
  Effect::EffectItemFile file{this->items, L"file", L"*.*\0*.*\0\0"};
};

class TextSource : public StandIn<names::kText, 1, 1, 1> {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<TextSource>(); }
  Effect::EffectItemText text{items, L"text"};
};

template <const wchar_t* Name, uint8_t Media, uint8_t Type>
class Control : public StandIn<Name, 4, Media, Type> {
 public:
  std::shared_ptr<Effect::EffectBase> createInstance() override { return std::make_shared<Control>(); }
  Effect::EffectItemLayerRange& getLayerRange() override { return range; }
  Effect::EffectItemLayerRange range{this->items, L"対象レイヤー数"};
};

// An output that names its default source.
class Particle : public StandIn<names::kParticle, 2, 1, 1> {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Particle>(); }
  Effect::EffectDefine* getDefaultInputEffect() override {
    return &Effect::EffectService::instance()->findEffect(names::kImage);
  }
};

// A filter whose item cannot write its text while `failing` is set: a save that fails part way.
class Fragile : public StandIn<names::kFragile, 3, 1, 1> {
 public:
  class Item : public Effect::EffectItemInteger {
   public:
    using EffectItemInteger::EffectItemInteger;
    std::unique_ptr<Effect::EffectItem> clone() const override { return std::make_unique<Item>(*this); }
    std::string toString() const override {
      if (failing) throw std::runtime_error("item cannot be written");
      return EffectItemInteger::toString();
    }
  };
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Fragile>(); }
  Item item{items, L"fragile"};
  static inline bool failing = false;
};

// A filter whose X, Y and Z follow one movement together.
class Position : public StandIn<names::kPosition, 3, 1, 1> {
 public:
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Position>(); }
  Effect::EffectItemNumber z{items, L"Z", 0, -10000, 10000, 1};
  std::unique_ptr<Effect::LinkedItems> link = Effect::makeLinkedItems({&x, &y, &z});
};

using Image = Source<names::kImage, 1>;
using Sound = Source<names::kSound, 2>;
using Movie = Source<names::kMovie, 3>;
using Figure = Source<names::kFigure, 1>;
using Draw = Effect::VideoOutput;
using SoundOut = Effect::AudioOutput;
using MovieOut = Effect::MovieOutput;
using Blur = StandIn<names::kBlur, 3, 1, 1>;
using Volume = Effect::AudioFadeFilter;
using Mosaic = StandIn<names::kMosaic, 3, 1, 1>;
using Echo = StandIn<names::kEcho, 3, 3, 3>;
using Lens = StandIn<names::kLens, 3, 4, 4>;
using GroupControl = Control<names::kGroup, 1, 1>;
using CameraControl = Control<names::kCamera, 4, 4>;
using SceneChange = Control<names::kSceneChange, 1, 5>;

inline void registerStandIns(Effect::EffectService& registry) {
  registry.registerEffect<Image>();
  registry.registerEffect<Sound>();
  registry.registerEffect<Movie>();
  registry.registerEffect<Figure>();
  registry.registerEffect<TextSource>();
  registry.registerEffect<Draw>();
  registry.registerEffect<SoundOut>();
  registry.registerEffect<MovieOut>();
  registry.registerEffect<Particle>();
  registry.registerEffect<Blur>();
  registry.registerEffect<Volume>();
  registry.registerEffect<Mosaic>();
  registry.registerEffect<Echo>();
  registry.registerEffect<Lens>();
  registry.registerEffect<GroupControl>();
  registry.registerEffect<CameraControl>();
  registry.registerEffect<SceneChange>();
  registry.registerEffect<Fragile>();
  registry.registerEffect<Position>();
}

// The catalogue is set before the registry is made, and the main ini store starts empty.
struct StandInCatalogue {
  StandInCatalogue() {
    System::File::removeFile(System::FileName::getExpandedPath(L"%AppData%/korvane2.ini"));
    Effect::EffectService::setCatalogue({&registerStandIns, {}, {}});
  }
};

// The settings service, a registry of stand-in effects and the edit service with its undo and event services.
class EditTest : public ::testing::Test {
 public:
  Edit::EditService& edit() { return *editService; }
  Edit::Scene& scene() { return *editService->currentScene; }
  std::shared_ptr<Edit::Scene> scenePtr() { return editService->currentScene; }
  Undo::UndoService& undo() { return editService->getUndoService(); }
  Event::EventService& events() { return editService->getEventService(); }

  // An object with the named first effect on a layer, placed inside its own update section with undo.
  std::shared_ptr<Edit::Object> add(const wchar_t* effect, int32_t layer, int32_t start, int32_t end) {
    auto section = edit().beginUpdateSection();
    section.relayout = true;
    undo().beginRecord(section);
    auto object = scene().createObjectByName(effect, layer, start, end);
    undo().pushObjectUndoCreate(object);
    return object;
  }

 protected:
  StandInCatalogue catalogue;
  System::ServiceRef<Setting::SettingService> settings;
  System::ServiceRef<Effect::EffectService> registry;
  System::ServiceRef<Edit::EditService> editService;
};

// The effect's numeric item by label.
inline Effect::EffectItemNumber& number(Effect::EffectBase& effect, const wchar_t* label) {
  for (Effect::EffectItem* item : effect.items) {
    if (item->label == label) return item->to<Effect::EffectItemNumber>();
  }
  throw std::runtime_error("no such item");
}

}  // namespace kvtest
