#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/item/EffectItemBaseControl.h"
#include "edit/EditHooks.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheckButton.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemLayerRange.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemScene.h"
#include "effect/EffectItemSelectButton.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effects/output/AudioOutput.h"
#include "effects/output/VideoOutput.h"
#include "render/VideoRenderContext.h"
#include "system/Service.h"
#include "window/control/ControlTest.h"

namespace kvtest {

// Small effects of the setting window's tests: a picture source with one item of each kind the window handles,
// two filters and a range control. The picture's output is the real standard output.
namespace names {
inline constexpr wchar_t kPicture[] = L"テスト画像";
inline constexpr wchar_t kShift[] = L"テストずらし";
inline constexpr wchar_t kTone[] = L"テスト色調";
inline constexpr wchar_t kRange[] = L"グループ制御";  // a range control by name
// The colour and text windows' objects: a text object by its registered name, sources with and without colours.
inline constexpr wchar_t kText[] = L"テキスト";
inline constexpr wchar_t kFigure[] = L"図形";
inline constexpr wchar_t kSound[] = L"音声ファイル";
inline constexpr wchar_t kBorder[] = L"縁取り";
inline constexpr wchar_t kChoices[] = L"テスト項目";
}  // namespace names

class Picture : public Effect::EffectBase {
 public:
  // X and Y move linearly: they keep one value per point of the object.
  Picture() : EffectBase(names::kPicture, kSource, kVideo, kVideo, nullptr) {
    hiddenCheck.hasControl = false;
    const Effect::MovementBase* linear = Effect::EffectService::instance()->findMovement(L"直線移動").movement.get();
    x.setMovement(linear);
    y.setMovement(linear);
  }
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Picture>(); }
  bool itemEvent(const Effect::EffectEvent& event) override {
    ++itemEvents;
    return false;
  }
  // A rendered frame draws nothing; it keeps the X it was rendered with.
  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override {
    renderedX = x.getValue(context);
    return result;
  }
  static inline std::atomic<double> renderedX{0.0};
  bool isSupportedFile(Effect::EffectItem& item, const std::wstring& path) override { return &item == &file; }

  Effect::EffectItemNumber x{items, L"X", 0, -1000, 1000, 0.1};
  Effect::EffectItemNumber y{items, L"Y", 0, -1000, 1000, 1};
  Effect::EffectItemCheck flip{items, L"反転"};
  Effect::EffectItemCheckButton left{items, L"左", false, 0.0f, 0.5f};
  Effect::EffectItemCheckButton right{items, L"右", false, 0.5f, 1.0f};
  Effect::EffectItemButton button{items, L"押す", [this](Component::EffectItemBaseControl&) { ++presses; }};
  Effect::EffectItemInteger count{items, L"回数", 3};
  Effect::EffectItemInteger hidden{items, L"内部", 0, Effect::EffectItem::kHiddenInteger};
  Effect::EffectItemCheck hiddenCheck{items, L"隠し"};
  Effect::EffectItemColor color{items, L"色"};
  Effect::EffectItemFile file{items, L"ファイル", L"*.*\0*.*\0\0"};
  int presses = 0;
  int itemEvents = 0;
};

template <const wchar_t* Name>
class Filter : public Effect::EffectBase {
 public:
  Filter() : EffectBase(Name, kFilter, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Filter>(); }
  Effect::EffectItemNumber strength{items, L"強さ", 50, 0, 100, 1};
  Effect::EffectItemCheck active{items, L"有効"};
};
using Shift = Filter<names::kShift>;
using Tone = Filter<names::kTone>;

class RangeControl : public Effect::EffectBase {
 public:
  RangeControl() : EffectBase(names::kRange, kControl, kVideo, kVideo, nullptr) { range.maximum = 100; }
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<RangeControl>(); }
  Effect::EffectItemLayerRange& getLayerRange() override { return range; }
  Effect::EffectItemLayerRange range{items, L"対象レイヤー数", 1};
};

// A text object: its text, a colour and a colour that may be none.
class TextObject : public Effect::EffectBase {
 public:
  TextObject() : EffectBase(names::kText, kSource, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<TextObject>(); }
  Effect::EffectItemNumber size{items, L"サイズ", 34, 1, 1000, 1};
  Effect::EffectItemText text{items, L"テキスト"};
  Effect::EffectItemColor color{items, L"文字色"};
  Effect::EffectItemColor edge{items, L"影・縁色", Effect::EffectItem::kColorOrNone};
};

class FigureObject : public Effect::EffectBase {
 public:
  FigureObject() : EffectBase(names::kFigure, kSource, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<FigureObject>(); }
  Effect::EffectItemColor color{items, L"色"};
};

class SoundObject : public Effect::EffectBase {
 public:
  SoundObject() : EffectBase(names::kSound, kSource, kAudio, kAudio, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<SoundObject>(); }
  Effect::EffectItemNumber volume{items, L"音量", 100, 0, 500, 1};
};

class BorderFilter : public Effect::EffectBase {
 public:
  BorderFilter() : EffectBase(names::kBorder, kFilter, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<BorderFilter>(); }
  Effect::EffectItemNumber width{items, L"サイズ", 3, 0, 500, 1};
  Effect::EffectItemColor color{items, L"縁色"};
};

// A source with one item of each kind the choice, text and colour controls edit; it counts the edits it is told.
class Choices : public Effect::EffectBase {
 public:
  static inline const Effect::EffectItemSelect::SharedList kModes{{0, L"零"}, {2, L"二"}, {5, L"五"}};
  static inline const Effect::EffectItemSelect::SharedList kShapes{{0, L"円"}, {1, L"四角形"}};

  Choices() : EffectBase(names::kChoices, kSource, kVideo, kVideo, nullptr) {
    for (Effect::EffectItem* item : items) item->notifyOnChange = true;
    fit.hasControl = false;  // shown only while a scene is the mask
  }
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Choices>(); }
  bool itemEvent(const Effect::EffectEvent& event) override {
    ++itemEvents;
    if (rebuildOnEdit && event.section) event.section->setRebuildFlags();
    return false;
  }

  Effect::EffectItemString name{items, L"名前", L"abc"};
  Effect::EffectItemText body{items, L"本文"};
  Effect::EffectItemSelect mode{items, L"モード", 2, &kModes};
  Effect::EffectItemComboFile shape{items, Effect::EffectItem::kFigureSelect, L"形", &kShapes, L"*.*\0*.*\0\0", 0};
  Effect::EffectItemCheck fit{items, L"シーン長"};
  Effect::EffectItemMaskSelect mask{items, L"マスク", &fit};
  Effect::EffectItemSelectButton left{items, L"左", 0, &kModes, 0.0f, 0.5f};
  Effect::EffectItemSelectButton right{items, L"右", 5, &kModes, 0.5f, 1.0f};
  Effect::EffectItemScene scene{items, L"シーン"};
  Effect::EffectItemFile file{items, L"ファイル", L"*.*\0*.*\0\0"};
  Effect::EffectItemFile optional{items, L"任意", L"*.*\0*.*\0\0", L"なし", true};
  Effect::EffectItemColor edge{items, L"縁色", Effect::EffectItem::kColorOrNone};
  int itemEvents = 0;
  // An edit rebuilds the setting window's blocks, as an option that shows or hides other rows does.
  bool rebuildOnEdit = false;
};

inline void registerSettingEffects(Effect::EffectService& registry) {
  registry.registerEffect<Picture>();
  registry.registerEffect<Effect::VideoOutput>();
  registry.registerEffect<Effect::AudioOutput>();
  registry.registerEffect<TextObject>();
  registry.registerEffect<FigureObject>();
  registry.registerEffect<SoundObject>();
  registry.registerEffect<BorderFilter>();
  registry.registerEffect<Choices>();
  registry.registerEffect<Shift>();
  registry.registerEffect<Tone>();
  registry.registerEffect<RangeControl>();
}

// The window services (active, control timers driven by hand), the registry of the test effects, the edit
// service and the object setting window laid over the whole layout extent.
class SettingFixture : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    Edit::EditHooks::get() = {};
    Effect::EffectService::setCatalogue({registerEffects, {}, {}});
    System::Service<Effect::EffectService>::acquire();
    System::Service<Edit::EditService>::acquire();
    System::Service<Component::SettingComponent>::acquire();
    setLayoutExtent(900, 700);
    Component::SettingComponent& w = window();
    w.left = 0.0f;
    w.top = 0.0f;
    w.right = 1.0f;
    w.bottom = 1.0f;
    windows().relayout();
  }
  void TearDown() override {
    System::Service<Component::SettingComponent>::release();
    System::Service<Edit::EditService>::release();
    System::Service<Effect::EffectService>::release();
    Edit::EditHooks::get() = {};
    ControlFixture::TearDown();
  }

  // The effects the registry holds; a fixture may set its own before SetUp.
  void (*registerEffects)(Effect::EffectService& registry) = &registerSettingEffects;

  static Component::SettingComponent& window() { return *Component::SettingComponent::instance(); }
  static Edit::EditService& edit() { return *System::Service<Edit::EditService>::get(); }
  static Edit::Scene& scene() { return *edit().getCurrentScene(); }
  static Undo::UndoService& undo() { return edit().getUndoService(); }

  // An object of the named first effect on a layer, placed in its own update section.
  static std::shared_ptr<Edit::Object> add(const wchar_t* effect, int32_t layer, int32_t start, int32_t end) {
    Edit::UpdateSection section = edit().beginUpdateSection();
    section.relayout = true;
    return scene().createObjectByName(effect, layer, start, end);
  }
  // Appends a filter to an object's chain (no undo).
  static void addFilter(const std::shared_ptr<Edit::Object>& object, const wchar_t* name) {
    Edit::UpdateSection section = edit().beginUpdateSection();
    object->addEffect(name, nullptr);
  }
  static void select(std::initializer_list<std::shared_ptr<Edit::Object>> objects) {
    edit().clearSelectObject(false);
    for (const auto& object : objects) edit().addSelectObject(object, false);
  }
  // The steps that undo can take back (a new step drops the undone ones).
  static int32_t undoSteps() { return scene().undoHistory.getStepCount() - scene().undoHistory.undoneCount; }

  // The control of an item in the shown blocks, as its class.
  template <class Control>
  static Control* control(const Effect::EffectItem& item) {
    for (const auto& block : window().blocks) {
      if (auto* found = block->findItemControl(&item)) return dynamic_cast<Control*>(found);
    }
    return nullptr;
  }
  // The centre of a control in client pixels.
  static std::pair<int, int> centre(const Window::WindowControl& control) {
    const Window::Rect& r = control.visibleRect;
    return {r.left + r.width / 2, r.top + r.height / 2};
  }
  // The back buffer's pixel (0xRRGGBB).
  static uint32_t colourAt(int x, int y) { return rgb(pixel(x, y)); }
  void clickAt(const Window::WindowControl& control) {
    const auto [x, y] = centre(control);
    input->move(x, y);
    input->click(x, y);
  }
};

}  // namespace kvtest
