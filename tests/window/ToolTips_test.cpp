/*
 * Checks the tooltip service through its static calls: where the tooltip window lands, how its
 * text is cut, translated and kept, and how its delay decides what hides it. The delay can be
 * positive (a timer), negative (the next move elsewhere or press) or zero (only an explicit hide,
 * a drag leave or an opening popup). The fixture pumps the message loop to wait for timed effects
 * and hides any tooltip at teardown. A zero-delay tooltip would otherwise outlive its test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/NativeWindow.h"
#include "platform/qt/ToolTipWindow.h"
#include "system/MessageLoop.h"
#include "system/TranslateService.h"
#include "support/TestEnv.h"
#include "window/ToolTips.h"
#include "system/Text.h"
#include "window/ControlArea.h"
#include "window/ListBox.h"
#include "window/WindowControl.h"
#include "window/WindowTest.h"
#include "window/menu/PopupMenu.h"

using Window::ToolTips;

namespace {

// A concrete control with an empty paint, so a test can place one and ask it to show its tooltip.
class Control final : public Window::WindowControl {
 public:
  using Window::WindowControl::WindowControl;
  void procPaint() override {}
};

class ToolTipsTest : public kvtest::WindowFixture {
 protected:
  void TearDown() override {
    // Hidden before the fixture's own teardown, since a tooltip shown with delay 0 stays until
    // something hides it.
    ToolTips::hide();
    kvtest::WindowFixture::TearDown();
  }
  // Runs the loop until the condition holds or the time has passed.
  static bool waitFor(const std::function<bool()>& condition, int ms = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The predicate also turns true once the deadline passes, so the loop returns after at most
    // about ms even if the condition never holds.
    System::MessageLoop::current()->waitDiscardingInput(
        [&] { return condition() || std::chrono::steady_clock::now() > end; }, 5, 0);
    // The condition is asked again, so a return caused by the deadline reports false rather than
    // success.
    return condition();
  }
  static Platform::ToolTipWindow& tip() { return *ToolTips::window(); }
};

}  // namespace

TEST_F(ToolTipsTest, ATooltipTracksItsPointAndKeepsItsTextWhileShownAgain) {
  ToolTips::show(100, 120, L"Layer 1", 0);
  ASSERT_TRUE(ToolTips::isActive());
  EXPECT_TRUE(tip().isVisible());
  EXPECT_EQ(ToolTips::text(), L"Layer 1");
  EXPECT_EQ(tip().x(), 100);
  EXPECT_EQ(tip().y(), 120);
  // Kept to show that showing the same text at another point only moves the window.
  const int width = tip().width();

  ToolTips::show(200, 90, L"Layer 1", 0);
  EXPECT_EQ(tip().x(), 200);
  EXPECT_EQ(tip().y(), 90);
  EXPECT_EQ(tip().width(), width);

  // A text longer than the buffer is cut.
  ToolTips::show(10, 10, std::wstring(2000, L'x').c_str(), 0);
  // 2000 characters exceed the buffer, so exactly kMaxText of them remain.
  EXPECT_EQ(ToolTips::text().size(), ToolTips::kMaxText);

  ToolTips::hide();
  EXPECT_FALSE(ToolTips::isActive());
  EXPECT_FALSE(tip().isVisible());
}

TEST_F(ToolTipsTest, OnlyTheRightEdgeIsKeptOnTheScreens) {
  int left = 0, top = 0, right = 0, bottom = 0;
  Platform::NativeWindow::virtualScreen(left, top, right, bottom);
  // The corner point below is only meaningful on a screen wider than the tooltip's offset.
  ASSERT_GT(right, 100);
  ToolTips::show(right - 5, bottom - 3, L"a tooltip near the corner", 0);
  // With x = right - 5 the tooltip would pass the right edge by width - 5, so it is pulled left
  // until its right side touches right.
  EXPECT_EQ(tip().x(), right - tip().width());
  EXPECT_EQ(tip().y(), bottom - 3);  // below the bottom is left as it is
}

TEST_F(ToolTipsTest, DelaysHideTheTooltipByTimeOrAtTheNextMoveOrPress) {
  // A positive delay: gone after that time.
  ToolTips::show(50, 50, L"timed", 40);
  EXPECT_EQ(ToolTips::delay(), 40);
  EXPECT_TRUE(waitFor([] { return !ToolTips::isActive(); }));
  EXPECT_FALSE(tip().isVisible());

  // A negative delay: a move to the same point keeps it, a move elsewhere or a press hides it.
  input->move(300, 300);
  ToolTips::show(50, 50, L"until the next move", -1);
  input->move(300, 300);
  EXPECT_TRUE(ToolTips::isActive());
  input->move(301, 300);
  EXPECT_FALSE(ToolTips::isActive());
  ToolTips::show(50, 50, L"until the next press", -1);
  input->click(301, 300);
  EXPECT_FALSE(ToolTips::isActive());

  // Delay 0 stays through moves and presses, and clears a timer set before.
  ToolTips::show(50, 50, L"timed again", 40);
  // The second show replaces the 40 ms delay with 0; waiting 300 ms, far past 40, must still find
  // it active.
  ToolTips::show(50, 50, L"stays", 0);
  input->move(400, 310);
  input->click(400, 310);
  EXPECT_FALSE(waitFor([] { return !ToolTips::isActive(); }, 300));
  EXPECT_EQ(ToolTips::delay(), 0);
}

TEST_F(ToolTipsTest, TheEndOfADragHoverHidesAnyTooltip) {
  kvtest::Probe a("a", {100, 100, 100, 100});
  a.dropEnabled = true;
  kvtest::TempDir dir;
  kvtest::writeFile(dir.file("clip.wav"), "x");
  // The drag over the drop-enabled probe needs an existing file, hence the temporary one.
  ASSERT_TRUE(input->dragFiles({System::utf8ToWide(dir.file("clip.wav"))}, 150, 150));
  ToolTips::show(10, 10, L"stays until hidden", 0);
  input->dragLeave();
  EXPECT_FALSE(ToolTips::isActive());
}

TEST_F(ToolTipsTest, TextsAreLookedUpInTheMessageTableAndDialogLabelsShowBelowTheControl) {
  System::Service<Translate::TranslateService>::acquire();
  auto& translate = *System::Service<Translate::TranslateService>::get();
  translate.message.map[L"Frame"] = L"Image";
  translate.message.map[L"invalid value"] = L"valeur invalide";
  Translate::TranslateService::active = true;

  // With the service active, the text is replaced by its entry in the message map.
  ToolTips::show(10, 10, L"invalid value", 0);
  EXPECT_EQ(ToolTips::text(), L"valeur invalide");
  ToolTips::showForWindow({40, 60, 120, 22}, L"Frame", L"must be a number");
  // The label is translated and joined to the message with a space; the tooltip sits at the
  // rectangle's left (40) and one pixel under its bottom, 60 + 22 + 1 = 83.
  EXPECT_EQ(ToolTips::text(), L"Image must be a number");
  EXPECT_EQ(tip().x(), 40);
  EXPECT_EQ(tip().y(), 60 + 22 + 1);
  EXPECT_EQ(ToolTips::delay(), ToolTips::kWindowDelay);

  // Switched off and released so later tests see texts as given.
  Translate::TranslateService::active = false;
  System::Service<Translate::TranslateService>::release();
}

TEST_F(ToolTipsTest, AControlShowsItsTooltipBesideItsRightEdge) {
  const Window::Rect bounds{0, 0, 640, 480};
  Window::ControlArea area(100, &bounds, &bounds);
  area.updateLayout();
  Control control(area, 30, 40, 100, 20);
  control.showToolTip(L"a control");
  // Expected client point: the control's left 30 plus its width 100 plus 2 gives 132, at its top
  // 40; the tooltip uses screen coordinates, hence the conversion.
  int x = 30 + 100 + 2, y = 40;
  windows().window()->clientToScreen(x, y);
  EXPECT_EQ(tip().x(), x);
  EXPECT_EQ(tip().y(), y);
}

TEST_F(ToolTipsTest, APopupMenuAMenuOfTheBarAndTheDropDownListHideTheTooltipAsTheyOpen) {
  // Each opens its popup and tells whether the tooltip was shown while the popup was open.
  const std::vector<std::pair<const char*, std::function<bool()>>> openers = {
      {"popup menu",
       [&] {
         // Starts true so that a hook that never runs fails the check.
         bool shown = true;
         // The hook runs while the menu is up, which is the moment the tooltip must already be
         // gone.
         prompt.chooseMenuItem = [&](Platform::NativeMenu&) {
           shown = ToolTips::isActive() || tip().isVisible();
           return 0;
         };
         Window::PopupMenu menu;
         menu.insertItem(L"item", [] {});
         menu.show();
         // Cleared so the hook, which refers to this call's local, is not used after it returns.
         prompt.chooseMenuItem = nullptr;
         return shown;
       }},
      {"menu of the bar",
       [] {
         Platform::NativeMenu& top = *windows().topMenu(0).menu;
         top.open(10, 10);
         const bool shown = ToolTips::isActive() || tip().isVisible();
         top.close();
         return shown;
       }},
      {"drop-down list",
       [] {
         Window::ListBox::initialize();
         Window::ListBox::addString(L"row", [] {});
         Window::ListBox::show(40, 50, 120, 20, nullptr);
         const bool shown = ToolTips::isActive() || tip().isVisible();
         Window::ListBox::close();
         return shown;
       }},
  };
  for (const auto& [name, open] : openers) {
    SCOPED_TRACE(name);
    // Delay 0: only a hide ends it.
    ToolTips::show(20, 20, L"stays until hidden", 0);
    ASSERT_TRUE(tip().isVisible());
    EXPECT_FALSE(open());
    EXPECT_FALSE(ToolTips::isActive());
  }
}

TEST_F(ToolTipsTest, APointerRestingBelowAnOpenPopupHoversNothing) {
  // A control that shows its tooltip when the pointer rests on it, as the buttons do.
  kvtest::Probe control("control", {100, 100, 80, 20});
  for (const bool listOpen : {false, true}) {
    SCOPED_TRACE(listOpen ? "the drop-down list open" : "no popup");
    input->move(10, 300);
    // Clears the recorded calls so the check below sees only this pass.
    control.take();
    input->move(120, 110);
    if (listOpen) {
      Window::ListBox::initialize();
      Window::ListBox::addString(L"row", [] {});
      // The list covers the control's own rectangle, directly under the resting pointer.
      Window::ListBox::show(100, 100, 80, 20, nullptr);
    }
    const auto hovered = [&] {
      const std::vector<std::string> calls = control.calls;
      return std::find(calls.begin(), calls.end(), "MouseHover") != calls.end();
    };
    // Three hover times leave room for the hover timer to fire when nothing covers the control.
    EXPECT_EQ(waitFor(hovered, 3 * Platform::NativeWindow::kHoverTimeMs), !listOpen);
    Window::ListBox::close();
  }
}
