#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "component/editor/ComponentTest.h"
#include "component/editor/PlayerNavigateControl.h"
#include "component/editor/PreviewControl.h"
#include "component/editor/PreviewEditComponent.h"
#include "component/editor/PreviewVideoControl.h"
#include "edit/EditCommand.h"
#include "effect/EffectItemNumber.h"
#include "effects/figure/FigureLoad.h"
#include "effects/output/VideoOutput.h"
#include "media/audio/XAudio2Service.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/qt/VirtualKey.h"
#include "plugin/input/InputService.h"
#include "render/RenderService.h"
#include "render/cache/CacheService.h"
#include "render/player/PlayerService.h"
#include "support/LogCapture.h"
#include "system/ErrorReport.h"
#include "window/MessageBoxes.h"

namespace kvtest {

// The program's services with the real effects, the render workers and the player, and the preview window filling
// the layout: a 640 x 360 scene at 30 frames per second, fitted to the preview's area.
class PreviewFixture : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // Errors and exceptions show as boxes, which the scripted prompt keeps.
    Dialog::installErrorReport();
    System::Service<Plugin::InputService>::acquire();
    System::Service<Cache::CacheService>::acquire();
    render_ = &System::Service<Render::RenderService>::acquire();
    System::Service<Media::XAudio2Service>::acquire();
    player_ = &System::Service<Render::PlayerService>::acquire();
    Edit::Scene& s = scene();
    s.videoWidth = 640;
    s.videoHeight = 360;
    s.videoRate = 30;
    s.videoScale = 1;
    preview = &System::Service<Component::PreviewEditComponent>::acquire();
    preview->left = preview->top = 0.0f;
    preview->right = preview->bottom = 1.0f;
    preview->area = static_cast<int32_t>(Window::DockArea::Centre);
    windows().relayout();
  }
  void TearDown() override {
    player_->stop();
    render_->videoWorker.flush();
    Platform::WindowInput::processEvents();
    System::Service<Component::PreviewEditComponent>::release();
    System::Service<Render::PlayerService>::release();
    System::Service<Media::XAudio2Service>::release();
    render_->stop();
    System::Service<Render::RenderService>::release();
    System::Service<Cache::CacheService>::release();
    System::Service<Plugin::InputService>::release();
    System::ErrorReport::install(nullptr, nullptr);
    ComponentFixture::TearDown();
  }

  Render::RenderService& render() { return *render_; }
  Render::PlayerService& player() { return *player_; }
  Undo::UndoService& undo() { return edit().getUndoService(); }
  Component::PreviewVideoControl& pane() const { return *preview->preview->pane; }
  Component::PlayerNavigateControl& bar() const { return *preview->player; }

  // A square figure of a colour, its centre at (x, y) scene pixels, size pixels wide, as the first object of a
  // layer covering frames 0..29; made as the timeline makes one (focused, one undo step), its values set inside
  // the same update section: the render worker draws the frames that the windows ask for meanwhile.
  std::shared_ptr<Edit::Object> square(int32_t layer, float x, float y, uint8_t r, uint8_t g, uint8_t b,
                                       float size = 100.0f) {
    return Edit::EditCommand::createObject(
        Effect::FigureLoad::kName, layer, 0, [&](const std::shared_ptr<Edit::Object>& object, Edit::UpdateSection&) {
          object->end = 29;
          auto& figure = dynamic_cast<Effect::FigureLoad&>(*object->effects.front());
          figure.figure.index = 2;  // "四角形"
          figure.color.setColor(r, g, b);
          figure.size.setValueAt(size, 0);
          output(object).x.setValueAt(x, 0);
          output(object).y.setValueAt(y, 0);
        });
  }
  // Changes the model as an edit of the program does: under the edit lock, inside an update section that lays the
  // scene out and tells the windows which object changed. The render worker may be reading the model meanwhile.
  void change(const std::shared_ptr<Edit::Object>& object, const std::function<void()>& apply) {
    Edit::UpdateSection section = edit().beginUpdateSection();
    section.relayout = true;
    section.setObject(object);
    apply();
  }
  static Effect::VideoOutput& output(const std::shared_ptr<Edit::Object>& object) {
    return dynamic_cast<Effect::VideoOutput&>(*object->effects.at(1));
  }

  // Waits for the render workers and runs the loop until what they posted has arrived.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      render_->videoWorker.flush();
      Platform::WindowInput::processEvents();
    }
  }
  // Moves the cursor (a new interactive frame) and waits for the frame.
  void showFrame(int32_t frame) {
    edit().setCurrentFrame(frame);
    settle();
  }

  // Client pixels of a scene point (scene pixels from the centre, y down) in the picture as it is shown now.
  int xOf(float x) const {
    const Component::DisplayRect& r = preview->preview->pane->displayRect;
    return preview->preview->pane->fullRect.left +
           static_cast<int>(r.left + (x + 320.0f) * (r.right - r.left) / 640.0f);
  }
  int yOf(float y) const {
    const Component::DisplayRect& r = preview->preview->pane->displayRect;
    return preview->preview->pane->fullRect.top + static_cast<int>(r.top + (y + 180.0f) * (r.bottom - r.top) / 360.0f);
  }

  // A left drag in steps of a few pixels.
  void drag(int x0, int y0, int x1, int y1, int modifiers = Platform::WindowInput::None) {
    input->move(x0, y0, modifiers);
    input->press(x0, y0, Platform::WindowInput::Left, modifiers);
    const int steps = 5;
    for (int i = 1; i <= steps; ++i) input->move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, modifiers);
    input->release(x1, y1, Platform::WindowInput::Left, modifiers);
    settle();
  }

  Component::PreviewEditComponent* preview = nullptr;
  LogCapture log;

 private:
  Render::RenderService* render_ = nullptr;
  Render::PlayerService* player_ = nullptr;
};

}  // namespace kvtest
