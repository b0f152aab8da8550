#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Before the edit test support, whose kvtest::Control template would hide the Control namespace here.
#include "window/control/ControlTest.h"

#include "component/editor/EditComponent.h"
#include "component/editor/EditLayerHeaderControl.h"
#include "component/editor/EditLayerObjectControl.h"
#include "edit/EditHooks.h"
#include "edit/EditTestSupport.h"
#include "window/EditHookBinding.h"

namespace kvtest {

// The main window with the edit model (stand-in effects) and the timeline window filling the layout.
class TimelineFixture : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    catalogue_.emplace();
    registry_.emplace();
    edit_.emplace();
    Window::installEditHooks();
    setLayoutExtent(1000, 600);
    timeline = &System::Service<Component::EditComponent>::acquire();
    timeline->left = timeline->top = 0.0f;
    timeline->right = timeline->bottom = 1.0f;
    timeline->area = static_cast<int32_t>(Window::DockArea::Centre);
    windows().relayout();
  }

  void TearDown() override {
    System::Service<Component::EditComponent>::release();
    Edit::EditHooks::get() = {};
    edit_.reset();
    registry_.reset();
    catalogue_.reset();
    ControlFixture::TearDown();
  }

  Edit::EditService& edit() { return edit_->get(); }
  Edit::Scene& scene() { return *edit().currentScene; }
  Undo::UndoService& undo() { return edit().getUndoService(); }
  Component::EditLayerObjectControl& objects() { return *timeline->objectArea; }

  // An object with the named first effect, as one undo step; the windows are told.
  std::shared_ptr<Edit::Object> add(const wchar_t* effect, int32_t layer, int32_t start, int32_t end) {
    std::shared_ptr<Edit::Object> object;
    {
      auto section = edit().beginUpdateSection();
      section.relayout = true;
      section.setObject(nullptr);
      undo().beginRecord(section);
      object = scene().createObjectByName(effect, layer, start, end);
      undo().pushObjectUndoCreate(object);
    }
    return object;
  }

  // Client pixels of a frame's left edge on a layer row, dy pixels below the row's top.
  int xAt(int64_t frame) const { return timeline->objectArea->fullRect.left + static_cast<int>(timeline->view().xOf(frame)); }
  int yAt(int32_t layer, int dy = 20) const {
    return timeline->objectArea->fullRect.top + (layer - timeline->scene().displayLayer) * timeline->layerHeight + dy;
  }
  // A left drag from one point to another in steps of a few pixels, with the given modifiers.
  void drag(int x0, int y0, int x1, int y1, int modifiers = Platform::WindowInput::None) {
    input->move(x0, y0, modifiers);
    input->press(x0, y0, Platform::WindowInput::Left, modifiers);
    const int steps = 6;
    for (int i = 1; i <= steps; ++i) input->move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, modifiers);
    input->release(x1, y1, Platform::WindowInput::Left, modifiers);
  }
  static uint32_t rgb(int x, int y) { return pixel(x, y) & 0xFFFFFF; }

  Component::EditComponent* timeline = nullptr;

 private:
  std::optional<StandInCatalogue> catalogue_;
  std::optional<System::ServiceRef<Effect::EffectService>> registry_;
  std::optional<System::ServiceRef<Edit::EditService>> edit_;
};

}  // namespace kvtest
