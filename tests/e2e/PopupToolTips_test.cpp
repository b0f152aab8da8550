#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "e2e/EditorTest.h"
#include "e2e/ProjectText.h"
#include "support/TestEnv.h"

namespace {

using namespace std::chrono_literals;
using kvtest::ScreenShot;
using Shown = std::vector<kvtest::XServer::ShownWindow>;

// The media explorer's bookmark button, at the right end of its path box (in the window).
constexpr std::pair<int, int> kBookmarkButton{240, 37};
// Longer than the pointer's rest that shows a control's tooltip.
constexpr auto kPastHoverTime = 1200ms;

// A control's tooltip never stands over the popup that the control opened: the menu of a setting item's label
// and the media explorer's bookmark list, each pressed right after the pointer came onto the control (its tooltip
// still to come) and after the pointer rested there until its tooltip showed.
class PopupToolTips : public kvtest::EditorTest {
 protected:
  bool isMainWindow(const kvtest::ScreenRect& r) const {
    return r.x == window.x && r.y == window.y && r.width == window.width && r.height == window.height;
  }
  Shown shown(bool tooltips) const {
    Shown windows = server->shownWindows();
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [&](const auto& w) { return w.tooltip != tooltips || isMainWindow(w.rect); }),
                  windows.end());
    return windows;
  }
  // The timeline found on the still screen (the window lays itself out again once it has its place).
  bool located(std::string* why) {
    waitFor([&](const ScreenShot& s) { return screen.locateTimeline(s, window, why); }, 30s);
    return screen.locateTimeline(waitStill(), window, why);
  }
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  // Presses the control at the point in both orders; the popup it opens shows, and no tooltip while it is open.
  void pressWithoutTooltipOverPopup(int x, int y, const std::string& name) {
    for (const bool underTooltip : {false, true}) {
      SCOPED_TRACE(underTooltip ? "pressed under its tooltip" : "pressed on arrival");
      // From a place without tooltips (the footer).
      ASSERT_TRUE(input->move(window.x + window.width / 2, window.y + window.height - 10));
      ASSERT_TRUE(waitUntil([&] { return shown(true).empty(); }, 5s)) << "a tooltip stays";
      if (underTooltip) {
        ASSERT_TRUE(input->move(x, y));
        ASSERT_TRUE(waitUntil([&] { return !shown(true).empty(); }, 5s)) << "the control shows no tooltip";
      }
      ASSERT_TRUE(input->click(x, y));
      ASSERT_TRUE(waitUntil([&] { return !shown(false).empty(); }, 5s)) << "no popup opened";
      // The pointer rests on the control below the open popup.
      std::this_thread::sleep_for(kPastHoverTime);
      step(name + (underTooltip ? "-under-tooltip" : "-on-arrival"));
      EXPECT_EQ(shown(true).size(), 0u) << "a tooltip over the open popup";
      EXPECT_FALSE(shown(false).empty()) << "the popup closed by itself";
      ASSERT_TRUE(input->key("Escape"));
      ASSERT_TRUE(waitUntil([&] { return shown(false).empty(); }, 5s)) << "the popup stays";
    }
  }
};

TEST_F(PopupToolTips, ASettingLabelsMovementMenuOpensWithoutTheLabelsTooltip) {
  const std::string file = outputFile("circle.kvp2");
  // One circle longer than the timeline shows, so that the rows are the scene's all along.
  kvtest::writeFile(file, kvtest::figureProject(file, 1, 1, 1, 900));
  ASSERT_TRUE(startEditor({file}));
  std::string why;
  ASSERT_TRUE(located(&why)) << why;
  // Active, so that the first click is delivered (the click that activates a window is not).
  ASSERT_TRUE(input->focus(windowId));
  // The object selected: the setting window shows its items; the first row is "X", a number item.
  const kvtest::ScreenRect row = screen.layerRow(1);
  ASSERT_TRUE(input->click(screen.frameX(30), row.y + row.height * 3 / 4));
  const ScreenShot rows =
      waitFor([&](const ScreenShot& s) { return screen.locateSettingRows(s, window, &why); }, 10s);
  ASSERT_TRUE(screen.locateSettingRows(rows, window, &why)) << why;
  pressWithoutTooltipOverPopup(screen.settingLabelX, screen.settingRow0Top + screen.settingRowHeight / 2, "label");
}

TEST_F(PopupToolTips, TheBookmarkListOpensWithoutTheButtonsTooltip) {
  kvtest::writeFile(dataFolder() + "/explorer.ini",
                    "[bookmark.0]\r\nname=data\r\npath=" + dataFolder() + "\r\n");
  ASSERT_TRUE(startEditor());
  std::string why;
  ASSERT_TRUE(located(&why)) << why;
  // Active, so that the first click is delivered (the click that activates a window is not).
  ASSERT_TRUE(input->focus(windowId));
  pressWithoutTooltipOverPopup(window.x + kBookmarkButton.first, window.y + kBookmarkButton.second, "bookmarks");
}

}  // namespace
