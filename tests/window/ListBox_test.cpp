/*
 * Tests the list popup that Window::ListBox drives through static calls. initialize and addString
 * fill it with rows and their callbacks, show opens it under a control given in client pixels, and
 * close tears it down. The fixture's fill reinitializes the list with rows named row0, row1, and
 * so on, whose callbacks record that name. TearDown closes the list so that no popup outlives a
 * test. The Input helpers send clicks, keys and wheel turns to the popup in pixels relative to its
 * corner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/NativeWindow.h"
#include "platform/qt/PopupList.h"
#include "platform/qt/VirtualKey.h"
#include "window/ListBox.h"
#include "window/WindowTest.h"

using Window::ListBox;
using Input = Platform::WindowInput;

namespace {

class ListBoxTest : public kvtest::WindowFixture {
 protected:
  void TearDown() override {
    ListBox::close();
    kvtest::WindowFixture::TearDown();
  }
  // Fills the list with rows whose callbacks note their text.
  void fill(int count) {
    ListBox::initialize();
    for (int i = 0; i < count; ++i) {
      const std::string name = "row" + std::to_string(i);
      // The name is captured by value because the callback runs after fill has returned.
      ListBox::addString(std::wstring(name.begin(), name.end()), [this, name] { chosen.push_back(name); });
    }
  }
  static Platform::PopupList& list() { return *ListBox::list(); }
  // A point in the middle of a row, from the popup's corner (inside its 2-pixel frame).
  static int rowY(int row) { return 2 + row * list().itemHeight() + list().itemHeight() / 2; }

  std::vector<std::string> chosen;
};

}  // namespace

TEST(ListBoxHeightTest, TheListIsAsHighAsItsRowsUpToAQuarterOfTheMainWindow) {
  struct Case {
    int count, itemHeight, ownerHeight, expected;
  };
  // Few rows give rows * itemHeight plus the 4 frame pixels, e.g. 3 * 20 + 4 = 64, and 0 rows give
  // just 4. With 100 rows the owner window's height bounds the list.
  for (const Case& c : {Case{100, 20, 1000, 260}, Case{100, 20, 2000, 504}, Case{3, 20, 1000, 64},
                        Case{0, 20, 1000, 4}, Case{12, 20, 600, 244}})
    EXPECT_EQ(ListBox::listHeight(c.count, c.itemHeight, c.ownerHeight), c.expected)
        << c.count << " rows, window " << c.ownerHeight;
}

TEST_F(ListBoxTest, TheListOpensUnderTheControlWithTheCurrentRowSelected) {
  fill(3);
  ListBox::setSelectedIndex(1);
  int owner = 0;
  // The control is at client (40, 50), 120 wide and 20 high, so the list's top is at the control's
  // bottom, 50 + 20, converted to screen pixels.
  ListBox::show(40, 50, 120, 20, &owner);
  ASSERT_TRUE(ListBox::isOpen());
  EXPECT_TRUE(Input::popupOpen());
  EXPECT_EQ(ListBox::owner(), &owner);
  int x = 40, y = 50 + 20;
  windows().window()->clientToScreen(x, y);
  EXPECT_EQ(list().x(), x);
  EXPECT_EQ(list().y(), y);
  EXPECT_EQ(list().width(), 120);
  // The three rows plus a 2-pixel frame above and below.
  EXPECT_EQ(list().height(), 3 * list().itemHeight() + 4);
  EXPECT_EQ(list().selection(), 1);

  // Opening again while open changes nothing.
  int other = 0;
  ListBox::show(300, 300, 50, 20, &other);
  EXPECT_EQ(ListBox::owner(), &owner);
  EXPECT_EQ(list().x(), x);
}

TEST_F(ListBoxTest, NearTheBottomOfTheScreensTheListOpensUpwardEndingAtTheControlsTop) {
  fill(3);
  int left = 0, top = 0, right = 0, bottom = 0;
  Platform::NativeWindow::virtualScreen(left, top, right, bottom);
  int originX = 0, originY = 0;
  windows().window()->clientToScreen(originX, originY);
  const int controlTop = bottom - originY - 30;  // 30 pixels above the bottom of the screens, in client pixels
  ListBox::show(10, controlTop, 100, 20, nullptr);
  // Opened upward, the list's bottom meets the control's top in screen pixels.
  EXPECT_EQ(list().y() + list().height(), originY + controlTop);
}

TEST_F(ListBoxTest, APressRunsTheRowsCallbackAndClosesTheListUnlessCtrlIsHeld) {
  fill(3);
  ListBox::show(40, 50, 120, 20, nullptr);
  // With Control held, the callback runs but the list stays open. Row 2's middle lies at 2 + 2 *
  // itemHeight + itemHeight / 2, e.g. 52 for 20-pixel rows.
  Input::clickPopup(20, rowY(2), Input::Control);
  EXPECT_EQ(chosen, (std::vector<std::string>{"row2"}));
  EXPECT_TRUE(ListBox::isOpen());
  Input::clickPopup(20, rowY(0));
  EXPECT_EQ(chosen, (std::vector<std::string>{"row2", "row0"}));
  EXPECT_FALSE(ListBox::isOpen());
  EXPECT_FALSE(Input::popupOpen());
  EXPECT_EQ(list().count(), 0);  // emptied with its callbacks
}

TEST_F(ListBoxTest, EscapeAPressOutsideOrAPressIntoTheMainWindowClosesTheListWithoutAChoice) {
  // A probe element at client (100, 300), 100 x 100, records the input it receives.
  kvtest::Probe probe("probe", {100, 300, 100, 100});
  fill(3);
  ListBox::show(40, 50, 120, 20, nullptr);
  Input::popupKey(Platform::VirtualKey::Escape);
  EXPECT_FALSE(ListBox::isOpen());

  fill(3);
  ListBox::show(40, 50, 120, 20, nullptr);
  Input::clickPopup(-30, -30);  // outside the popup: the toolkit closes it
  EXPECT_FALSE(ListBox::isOpen());

  // The main window's own press (the list open): it closes the list and reaches no element.
  fill(3);
  ListBox::show(40, 50, 120, 20, nullptr);
  // Discards what the probe has logged so far, so only the events of this press are checked.
  probe.take();
  input->press(150, 350);
  input->release(150, 350);
  EXPECT_FALSE(ListBox::isOpen());
  for (const std::string& line : probe.take()) EXPECT_EQ(line.find("LeftDown"), std::string::npos) << line;
  EXPECT_TRUE(chosen.empty());
}

TEST_F(ListBoxTest, TheWheelScrollsTwoRowsAndMovingTheSelectionChoosesWithinTheRows) {
  fill(100);
  ListBox::show(40, 50, 120, 20, nullptr);
  ASSERT_EQ(list().topIndex(), 0);
  Input::wheelPopup(20, rowY(1), -120);
  // One notch down (-120) scrolls two rows; the two notches up below bring the top back to 0.
  EXPECT_EQ(list().topIndex(), 2);
  Input::wheelPopup(20, rowY(1), 120);
  Input::wheelPopup(20, rowY(1), 120);
  EXPECT_EQ(list().topIndex(), 0);
  EXPECT_TRUE(chosen.empty());

  ListBox::moveSelection(1);  // from no selection: the first row
  ListBox::moveSelection(-1);
  ListBox::moveSelection(1000);
  // Each move runs the newly selected row's callback: -1 from row0 stays on row0, and 1000 stops
  // at the last row, row99.
  EXPECT_EQ(chosen, (std::vector<std::string>{"row0", "row0", "row99"}));
  EXPECT_TRUE(ListBox::isOpen());
}

TEST_F(ListBoxTest, WhileTheListIsOpenAWheelTurnElsewhereReachesTheElementUnderThePointer) {
  kvtest::Probe probe("probe", {300, 300, 100, 100});
  probe.wheelEnabled = true;
  fill(100);
  ListBox::show(40, 50, 120, 20, nullptr);
  // Turns as the window system hands them over: the open popup holds the pointer and gets them all.
  int x = list().x() + 20, y = list().y() + rowY(1);
  windows().window()->screenToClient(x, y);
  input->systemWheel(x, y, -120);
  EXPECT_EQ(list().topIndex(), 2);
  // The turn over the popup scrolls it and reaches no element.
  EXPECT_TRUE(probe.take().empty());
  input->systemWheel(350, 360, -120);
  // A turn at client (350, 360) reaches the probe, which sits at (300, 300), at its own
  // coordinates (50, 60), while the list stays open and scrolled.
  EXPECT_EQ(probe.take(), (std::vector<std::string>{"Wheel 50,60,-120"}));
  EXPECT_EQ(list().topIndex(), 2);
  EXPECT_TRUE(ListBox::isOpen());
  EXPECT_TRUE(chosen.empty());
}
