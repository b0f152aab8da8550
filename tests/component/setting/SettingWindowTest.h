#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effects/output/AudioOutput.h"
#include "effects/output/VideoOutput.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Service.h"
#include "window/WindowClient.h"
#include "window/control/ControlTest.h"

namespace kvtest {

// Small effects of the kinds the setting windows look at; the outputs are the real classes.
namespace setting {
inline constexpr wchar_t kText[] = L"テキスト";
inline constexpr wchar_t kFigure[] = L"図形";
inline constexpr wchar_t kSound[] = L"音声ファイル";
inline constexpr wchar_t kBorder[] = L"縁取り";

// A text object: its text, a colour and a colour that may be none.
class Text : public Effect::EffectBase {
 public:
  Text() : EffectBase(kText, kSource, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Text>(); }
  Effect::EffectItemNumber size{items, L"サイズ", 34, 1, 1000, 1};
  Effect::EffectItemText text{items, L"テキスト"};
  Effect::EffectItemColor color{items, L"文字色"};
  Effect::EffectItemColor edge{items, L"影・縁色", Effect::EffectItem::kColorOrNone};
};

class Figure : public Effect::EffectBase {
 public:
  Figure() : EffectBase(kFigure, kSource, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Figure>(); }
  Effect::EffectItemColor color{items, L"色"};
};

class Sound : public Effect::EffectBase {
 public:
  Sound() : EffectBase(kSound, kSource, kAudio, kAudio, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Sound>(); }
  Effect::EffectItemNumber volume{items, L"音量", 100, 0, 500, 1};
};

class Border : public Effect::EffectBase {
 public:
  Border() : EffectBase(kBorder, kFilter, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Border>(); }
  Effect::EffectItemNumber width{items, L"サイズ", 3, 0, 500, 1};
  Effect::EffectItemColor color{items, L"縁色"};
};

inline void registerEffects(Effect::EffectService& registry) {
  registry.registerEffect<Text>();
  registry.registerEffect<Figure>();
  registry.registerEffect<Sound>();
  registry.registerEffect<Border>();
  registry.registerEffect<Effect::VideoOutput>();
  registry.registerEffect<Effect::AudioOutput>();
}
}  // namespace setting

// The main window with a control area, then the effect registry (the effects above) and the edit service with
// its undo and event services, as the program makes them.
class SettingWindowFixture : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    System::File::removeFile(System::FileName::getExpandedPath(L"%AppData%/korvane2.ini"));
    Effect::EffectService::setCatalogue({&setting::registerEffects, {}, {}});
    System::Service<Effect::EffectService>::acquire();
    System::Service<Edit::EditService>::acquire();
    setLayoutExtent(1000, 700);
  }
  void TearDown() override {
    System::Service<Edit::EditService>::release();
    System::Service<Effect::EffectService>::release();
    ControlFixture::TearDown();
  }

  static Edit::EditService& edit() { return *System::Service<Edit::EditService>::get(); }
  static Edit::Scene& scene() { return *edit().currentScene; }
  static Undo::UndoService& undo() { return edit().getUndoService(); }
  static Effect::EffectService& registry() { return *System::Service<Effect::EffectService>::get(); }
  static size_t undoSteps() { return scene().undoHistory.groups.size() - scene().undoHistory.undoneCount; }

  // An object of the named first effect, made in its own update section.
  static std::shared_ptr<Edit::Object> add(const wchar_t* effect, int32_t layer, int32_t start = 0,
                                           int32_t end = 99) {
    Edit::UpdateSection section = edit().beginUpdateSection();
    section.relayout = true;
    return scene().createObjectByName(effect, layer, start, end);
  }
  template <class T>
  static T& first(const std::shared_ptr<Edit::Object>& object) {
    return dynamic_cast<T&>(*object->effects.front());
  }
  // Shows a docked window and lays the windows out.
  static void show(Window::WindowClient& window) {
    if (window.isHidden()) window.toggleVisible();
    Platform::WindowInput::processEvents();
  }
  // A click at the centre of a rectangle of the client area.
  void clickAt(const Window::Rect& r, int dx = -1, int dy = -1) {
    const int x = r.left + (dx < 0 ? r.width / 2 : dx), y = r.top + (dy < 0 ? r.height / 2 : dy);
    input->move(x, y);
    input->press(x, y);
    input->release(x, y);
  }
};

}  // namespace kvtest
