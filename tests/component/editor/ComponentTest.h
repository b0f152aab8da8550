#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "media/gpu/Direct3DService.h"
#include "media/resource/ResourceService.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Service.h"
#include "window/EditHookBinding.h"
#include "window/WindowTest.h"

namespace kvtest {

// The program's services up to the edit service, in its order, with the built-in effects and the main window
// shown and active; the main ini store starts empty.
class ComponentFixture : public WindowFixture {
 protected:
  void SetUp() override {
    System::File::removeFile(System::FileName::getExpandedPath(L"%AppData%/korvane2.ini"));
    Effect::EffectCatalogue::install();
    WindowFixture::SetUp();
    // A press reaches the elements only while the window is the active one.
    for (int i = 0; i < 200 && !windows().window()->isActive(); ++i) {
      Platform::WindowInput::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    System::Service<Media::Direct3DService>::acquire();
    System::Service<Resource::ResourceService>::acquire();
    System::Service<Effect::EffectService>::acquire();
    System::Service<Undo::UndoService>::acquire();
    System::Service<Edit::EditService>::acquire();
    Window::installEditHooks();
    setLayoutExtent(1000, 600);
  }
  void TearDown() override {
    System::Service<Edit::EditService>::release();
    System::Service<Undo::UndoService>::release();
    System::Service<Effect::EffectService>::release();
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::Direct3DService>::release();
    WindowFixture::TearDown();
  }

  static Edit::EditService& edit() { return *System::Service<Edit::EditService>::get(); }
  static Edit::Scene& scene() { return *edit().currentScene; }
  // An object of the named first effect on a layer of the current scene, laid out.
  static std::shared_ptr<Edit::Object> add(const wchar_t* effect, int32_t layer, int32_t start, int32_t end) {
    auto object = scene().createObjectByName(effect, layer, start, end);
    scene().relayout();
    return object;
  }
  // The back buffer's pixel (0xRRGGBB).
  static uint32_t rgb(int x, int y) { return windows().target->pixel(x, y) & 0xFFFFFF; }
};

}  // namespace kvtest
