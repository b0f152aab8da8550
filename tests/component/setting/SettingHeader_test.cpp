#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingTestSupport.h"
#include "component/StylePixels.h"
#include "component/setting/GaugeScale.h"
#include "component/setting/SectionState.h"
#include "component/setting/SettingHeader.h"
#include "component/setting/SettingHeaderGaugeControl.h"

namespace {

using kvtest::names::kPicture;
using kvtest::pixelIs;
using kvtest::styleOver;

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

// The gauge in the back buffer: the start and end lines, the point's line and dot, the cursor, the edited point's
// triangle (lit with the point under the pointer) and, when both ends of a section are edited, the section.
TEST_F(SettingHeaderTest, TheGaugeMarksThePointsTheCursorAndTheEditedPoint) {
  window().sectionViewMode = Component::SectionState::kTwoPointsOnly;
  showObject();
  const Control::SettingHeaderGaugeControl& g = gauge();
  ASSERT_GE(g.markerHeight, 5);
  const int left = g.fullRect.left + g.sideMargin, top = g.fullRect.top + g.topMargin;
  const uint32_t border = styleOver("Border"), select = styleOver("BorderSelect");
  const uint32_t cursor = styleOver("FrameCursor"), section = styleOver("ObjectVideoSelect");
  EXPECT_TRUE(pixelIs(colourAt(left, barY()), border));
  EXPECT_TRUE(pixelIs(colourAt(left + g.barWidth - 1, barY()), border));
  EXPECT_TRUE(pixelIs(colourAt(barX(150), barY()), border));
  EXPECT_TRUE(pixelIs(colourAt(barX(150), top + g.markerHeight / 2 - 1), border));
  EXPECT_TRUE(pixelIs(colourAt(barX(130), top + 1), styleOver("Background")));
  EXPECT_TRUE(pixelIs(colourAt(barX(120), barY()), cursor));
  EXPECT_FALSE(pixelIs(colourAt(barX(121), barY()), cursor));

  // Past it the controls edit the point's values: a triangle above it, lit with the point under the pointer.
  const int inTriangle = barX(150) + 2;
  const uint32_t without = colourAt(inTriangle, top + 1);
  edit().setCurrentFrame(160);
  ASSERT_EQ(window().shownPoint, 1);
  EXPECT_TRUE(pixelIs(colourAt(inTriangle, top + 1), styleOver("ObjectSection", without)));
  input->move(barX(150) + 3, barY());
  ASSERT_EQ(gauge().hoveredPoint, 1);
  EXPECT_TRUE(pixelIs(colourAt(barX(150), barY()), select));
  EXPECT_TRUE(pixelIs(colourAt(inTriangle, top + 1), select));
  input->leave();
  EXPECT_TRUE(pixelIs(colourAt(barX(150), barY()), border));

  // Editing both ends of the section fills it.
  EXPECT_FALSE(pixelIs(colourAt(barX(175), barY()), section));
  window().sectionViewMode = Component::SectionState::kSectionEnds;
  edit().setCurrentFrame(170);
  EXPECT_TRUE(pixelIs(colourAt(barX(175), barY()), section));
  EXPECT_FALSE(pixelIs(colourAt(barX(125), barY()), section));

  // Outside the object there is no cursor line.
  edit().setCurrentFrame(50);
  for (int x = left + 1; x < left + g.barWidth - 1; ++x) EXPECT_FALSE(pixelIs(colourAt(x, barY()), cursor)) << x - left;
}
