#include <gtest/gtest.h>

#include <memory>

#include "component/setting/SettingWindowTest.h"
#include "component/setting/color/EffectColorSettingComponent.h"
#include "component/setting/color/EffectColorSettingHeader.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/VirtualKey.h"
#include "window/ToolTips.h"
#include "window/control/ButtonControl.h"

using Component::EffectColorSettingComponent;
using Key = Platform::VirtualKey;


namespace {

class ScreenPickTest : public kvtest::SettingWindowFixture {
 protected:
  void SetUp() override {
    SettingWindowFixture::SetUp();
    window = std::make_unique<EffectColorSettingComponent>();
    show(*window);
    windows().paint();
    Platform::WindowInput::processEvents();
    figure = add(kvtest::names::kFigure, 0);
    edit().setFocusObject(figure);
  }
  void TearDown() override {
    window.reset();
    SettingWindowFixture::TearDown();
  }
  Effect::EffectItemColor& item() { return first<kvtest::FigureObject>(figure).color; }
  // Presses the header's pick button.
  void startPick() { clickAt(window->header->buttons[1]->fullRect); }
  // Puts the pointer on a client point, on the screen too.
  void pointAt(int x, int y) {
    int sx = x, sy = y;
    windows().window()->clientToScreen(sx, sy);
    Platform::NativeWindow::setCursorPos(sx, sy);
    input->move(x, y);
  }

  std::unique_ptr<EffectColorSettingComponent> window;
  std::shared_ptr<Edit::Object> figure;
};

}  // namespace

// Reads the screen where the platform lets programs do so (X11 under Xvfb; the offscreen platform composes the
// program's own windows): a click on a known pixel of the window takes its colour as one step.
TEST_F(ScreenPickTest, APickOfAKnownPixelSetsThatColour) {
  const int32_t before = undoSteps();
  startPick();
  EXPECT_EQ(window->header->title(), L"マウスクリックで色を取得");
  // The footer strip's background: a known colour away from the colour window.
  const int x = 20, y = windows().clientRect().height - 4;
  Platform::WindowInput::processEvents();
  const uint32_t expected = windows().target->pixel(x, y);
  ASSERT_NE(expected & 0xFFFFFF, 0u);  // not the item's black
  pointAt(x, y);
  input->press(x, y);
  input->release(x, y);
  EXPECT_EQ(window->header->title(), L"図形 [色]");
  EXPECT_EQ(item().red, (expected >> 16) & 0xFF);
  EXPECT_EQ(item().green, (expected >> 8) & 0xFF);
  EXPECT_EQ(item().blue, expected & 0xFF);
  EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(ScreenPickTest, AKeyOrAClickOnTheHeaderEndsThePickWithoutAColour) {
  item().setColor(1, 2, 3);
  const int32_t before = undoSteps();
  startPick();
  input->keyDown(Key::Escape);
  EXPECT_EQ(window->header->title(), L"図形 [色]");
  startPick();
  const Window::Rect& r = window->header->fullRect;
  pointAt(r.left + r.width / 2, r.top + r.height / 2);
  input->press(r.left + r.width / 2, r.top + r.height / 2);
  input->release(r.left + r.width / 2, r.top + r.height / 2);
  EXPECT_EQ(item().red, 1);
  EXPECT_EQ(item().blue, 3);
  EXPECT_EQ(undoSteps(), before);
}

