#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingTestSupport.h"
#include "component/setting/GaugeScale.h"
#include "component/setting/SettingHeader.h"
#include "component/setting/SettingHeaderGaugeControl.h"

namespace {

using kvtest::names::kPicture;

class SettingHeaderTest : public kvtest::SettingFixture {
 protected:
  // A picture from frame 100 to 199 with a point at 150, focused, the cursor at 120.
  std::shared_ptr<Edit::Object> showObject() {
    auto object = add(kPicture, 0, 100, 199);
    {
      Edit::UpdateSection section = edit().beginUpdateSection();
      object->addSection(150, nullptr);
    }
    edit().setCurrentFrame(120);
    edit().setFocusObject(object);
    return object;
  }
  static Control::SettingHeaderGaugeControl& gauge() { return *window().header->gauge; }
  // The client x of a frame's (or point's) pixel on the bar.
  static int barX(int64_t frame) {
    const Control::SettingHeaderGaugeControl& g = gauge();
    const Component::GaugeScale scale(g.gaugeObject->frames(), g.barWidth, g.sideMargin);
    return g.fullRect.left + g.sideMargin + scale.px(frame);
  }
  static int barY() { return gauge().fullRect.top + gauge().topMargin + gauge().markerHeight + 2; }
  int frames = 0;
  void countFrames() {
    edit().getEventService().currentFrameListeners.push_back([this](int) { ++frames; });
  }
};

}  // namespace

TEST_F(SettingHeaderTest, ClickingAndDraggingTheGaugeSeeksInsideTheObject) {
  const auto object = showObject();
  EXPECT_EQ(gauge().gaugeObject, object);
  EXPECT_EQ(gauge().cursorFrame, 120);
  input->move(barX(130), barY());
  input->press(barX(130), barY());
  EXPECT_EQ(scene().cursorFrame, 130);
  input->move(barX(170), barY());
  EXPECT_EQ(scene().cursorFrame, 170);
  // Past the bar the cursor stays on the object's frames.
  input->move(gauge().fullRect.left + gauge().fullRect.width + 50, barY());
  EXPECT_EQ(scene().cursorFrame, 199);
  input->move(gauge().fullRect.left - 50, barY());
  EXPECT_EQ(scene().cursorFrame, 100);
  input->release(gauge().fullRect.left - 50, barY());
  EXPECT_EQ(gauge().cursorFrame, 100);
  // The window follows: at the start the numeric controls show point 0.
  EXPECT_EQ(window().shownPoint, 0);
}

TEST_F(SettingHeaderTest, APickedPointMovesTheCursorToItAndTheEndPointToTheLastFrame) {
  showObject();
  const int endX = gauge().fullRect.left + gauge().sideMargin + gauge().barWidth - 1;
  input->move(endX - 3, barY());
  EXPECT_EQ(gauge().hoveredPoint, 2);
  input->click(endX - 3, barY());
  EXPECT_EQ(scene().cursorFrame, 199);
  input->move(barX(150) + 4, barY());
  EXPECT_EQ(gauge().hoveredPoint, 1);
  input->click(barX(150) + 4, barY());
  EXPECT_EQ(scene().cursorFrame, 150);
  input->leave();
  EXPECT_EQ(gauge().hoveredPoint, -1);
}

TEST_F(SettingHeaderTest, TheWheelStepsOneFrameInsideTheObject) {
  showObject();
  countFrames();
  const auto [x, y] = centre(*window().header);
  input->move(x, y);
  input->wheel(x, y, -120);
  EXPECT_EQ(scene().cursorFrame, 121);
  input->wheel(x, y, 120);
  input->wheel(x, y, 120);
  EXPECT_EQ(scene().cursorFrame, 119);
  edit().setCurrentFrame(100);
  frames = 0;
  input->wheel(x, y, 120);  // at the first frame: nothing, no listener
  EXPECT_EQ(scene().cursorFrame, 100);
  EXPECT_EQ(frames, 0);
}

TEST_F(SettingHeaderTest, TheContextMenuAddsAPointAtTheCursorAndDeletesTheEditedOne) {
  const auto object = showObject();
  const auto [x, y] = centre(gauge());
  const auto menuAt = [&](const std::wstring& path) {
    prompt.chooseMenuItem = [path](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, path); };
    input->move(x, y);
    input->click(x, y, Platform::WindowInput::Right);
    return prompt.menus.back();
  };
  // At 120 the edited point is the start (0): it cannot be deleted.
  EXPECT_EQ(menuAt(L"カーソル位置に中間点を追加"),
            (std::vector<std::string>{"カーソル位置に中間点を追加", "中間点を削除 [grey]"}));
  EXPECT_EQ(object->sectionOffsets, (std::vector<int32_t>{20, 50}));
  // On a point the add entry is greyed; the edited inner point can go.
  edit().setCurrentFrame(150);
  ASSERT_EQ(window().shownPoint, 2);
  EXPECT_EQ(menuAt(L"中間点を削除"), (std::vector<std::string>{"カーソル位置に中間点を追加 [grey]", "中間点を削除"}));
  EXPECT_EQ(object->sectionOffsets, (std::vector<int32_t>{20}));
  EXPECT_EQ(window().sectionCount, 2);

  // Without a target the header offers the window's options.
  edit().setFocusObject(nullptr);
  EXPECT_EQ(menuAt(L"").front(), "オプション >");
}
