/*
 * Tests for the log window component. The fixture acquires the logger service and turns the view's
 * level up to kVerbose, then acquires and shows the LogComponent. Lines logged through System::Log
 * from any thread reach the view only when its poll runs inside the event loop. So tests call
 * waitForPoll before they read totalLines, topLine or pixels. Pixel checks use rowsWithColor on
 * the painted client area. Text checks call collectLines, whose lines vector holds the newest line
 * first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "component/editor/ComponentTest.h"
#include "component/editor/LogComponent.h"
#include "system/Log.h"
#include "system/Logger.h"
#include "window/control/ControlTest.h"

namespace {

using Component::LogComponent;
using Component::LogViewControl;

class LogWindowTest : public kvtest::ComponentFixture {
 protected:
  // The three levels are set under the logger's own mutex, the same lock the many-threads test
  // takes before changing maxViewLine. Only viewLogLevel is raised; the file and debugger levels
  // are set to 0.
  void SetUp() override {
    ComponentFixture::SetUp();
    logger = &System::Service<System::Log::Logger>::acquire();
    {
      std::lock_guard<std::mutex> lock(logger->mutex());
      logger->viewLogLevel = System::Log::kVerbose;
      logger->fileLogLevel = 0;
      logger->debuggerLogLevel = 0;
    }
    window = &System::Service<LogComponent>::acquire();
    // One toggle must leave the window shown, so every test starts with the view visible and its
    // poll registered.
    window->toggleVisible();
    ASSERT_FALSE(window->isHidden());
  }
  void TearDown() override {
    // Released in the reverse order of acquisition.
    System::Service<LogComponent>::release();
    System::Service<System::Log::Logger>::release();
    ComponentFixture::TearDown();
  }
  LogViewControl& view() { return window->view; }
  // Runs the loop until the view's poll has seen every line logged so far.
  void waitForPoll() {
    // The target is read once, so lines logged after this read are not waited for. The bound is
    // 400 rounds of 5 ms, about two seconds, after which the assertion fails the test.
    const int32_t count = logger->getViewChangeCount();
    for (int i = 0; i < 400 && view().lastCount != count; ++i) {
      Platform::WindowInput::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(view().lastCount, count);
  }
  // The rows of the view (client pixels) that hold a pixel near the colour.
  std::vector<int> rowsWithColor(uint32_t color) {
    std::vector<int> rows;
    const Window::Rect& r = view().fullRect;
    // Compares only the low three bytes, channel by channel, with a tolerance of 8; the top byte
    // is ignored. For example, 0xF8FF80 is near 0xFFFF7F (differences 7, 0 and 1), but 0xF0FF7F is
    // not (15 in one channel).
    const auto near = [](uint32_t a, uint32_t b) {
      for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8) return false;
      }
      return true;
    };
    // Each row is recorded at its first matching pixel and the inner loop breaks, so the result is
    // ascending and has no duplicates. Only the leftmost 300 pixels, or the full width if
    // narrower, are scanned.
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = r.left; x < r.left + std::min(r.width, 300); ++x) {
        if (near(rgb(x, y), color)) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  }

  System::Log::Logger* logger = nullptr;
  LogComponent* window = nullptr;
};

TEST_F(LogWindowTest, AnEmptyBufferDrawsNothing) {
  // With no lines, a tick leaves the scroll bar at minimum -1 and maximum 0, and painting produces
  // no pixel near white.
  view().tick();
  EXPECT_EQ(window->scrollBar.minimum, -1);
  EXPECT_EQ(window->scrollBar.maximum, 0);
  window->procPaint();
  EXPECT_TRUE(rowsWithColor(0xFFFFFF).empty());
}

TEST_F(LogWindowTest, LinesSitAtTheBottomInTheirLevelColoursNewestLowest) {
  // More than six visible lines leaves room for the three lines plus empty rows above them.
  ASSERT_GT(view().visibleLines, 6);
  System::Log::error("place", "first");
  System::Log::warn("place", "two\nlines");
  waitForPoll();
  // The embedded newline in the warning splits it into two view lines, so the two calls give three
  // lines.
  EXPECT_EQ(view().totalLines, 3);
  EXPECT_EQ(view().topLine, 3 - view().visibleLines);  // negative: the text sits at the bottom
  const std::vector<int> warn = rowsWithColor(0xFFFF7F), error = rowsWithColor(0xFF7F7F);
  ASSERT_FALSE(warn.empty());
  ASSERT_FALSE(error.empty());
  const Window::Rect& r = view().fullRect;
  EXPECT_GT(warn.back(), r.top + r.height - view().lineHeight);   // the newest on the bottom line
  EXPECT_LT(error.back(), warn.front());                           // the older above
  EXPECT_GE(warn.back() - warn.front(), view().lineHeight);        // both lines of the message in its colour
  // collectLines puts the newest line first: index 0 is the warning's second piece, and index 1 is
  // its first piece with the full prefix.
  view().collectLines();
  ASSERT_EQ(view().lines.size(), 3u);
  EXPECT_EQ(view().lines[0].text, "lines");  // the second piece has no prefix
  EXPECT_NE(view().lines[1].text.find("] [WARN] [place] two"), std::string::npos);
}

TEST_F(LogWindowTest, ANewLineBringsTheViewBackAndADragMayGoPastTheOldest) {
  for (int i = 0; i < 100; ++i) System::Log::info("p", "line %d", i);
  waitForPoll();
  // The view follows the newest line: with 20 visible lines, topLine and the scroll bar's
  // viewStart would both be 80.
  const int newest = 100 - view().visibleLines;
  EXPECT_EQ(view().topLine, newest);
  EXPECT_EQ(window->scrollBar.viewStart, newest);

  window->scrollBar.requestScroll(10);
  EXPECT_EQ(view().topLine, 10);
  System::Log::info("p", "one more");
  waitForPoll();
  EXPECT_EQ(view().topLine, 101 - view().visibleLines);

  // A right-button drag down moves towards older lines, past the oldest too.
  const Window::Rect& r = view().fullRect;
  const int x = r.left + 50, y = r.top + 10;
  input->press(x, y, Platform::WindowInput::Right);
  input->move(x, y + 5);
  // Dragging down by 200 line heights is more than the 101 lines held, so topLine goes below zero.
  input->move(x, y + 200 * view().lineHeight);
  EXPECT_LT(view().topLine, 0);
  input->release(x, y + 200 * view().lineHeight, Platform::WindowInput::Right);
}

TEST_F(LogWindowTest, CopyingGivesEveryLineOldestFirstWithLambdasShortened) {
  for (int i = 0; i < 250; ++i)
    System::Log::info("Edit::<lambda_1a2b>::operator ()::run", "line %d", i);
  const std::wstring text = window->getLogText();
  std::vector<std::wstring> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find(L"\r\n", start);
    ASSERT_NE(end, std::wstring::npos);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_NE(lines.front().find(L"[INFO] [Edit::<lambda>::run] line 50"), std::wstring::npos);
  EXPECT_NE(lines.back().find(L"line 249"), std::wstring::npos);

  kvtest::TestClipboard clipboard;
  // The copy item must put exactly the getLogText string on the test clipboard. The menu continues
  // with a separator and the options submenu.
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"ログをコピー"); };
  window->procContextMenu(5, 5);
  EXPECT_EQ(clipboard.value, text);
  EXPECT_EQ(prompt.menus.back()[1], "-");
  EXPECT_EQ(prompt.menus.back()[2], "オプション >");
  EXPECT_EQ(prompt.menus.back()[3], "  ログの設定");
}

TEST_F(LogWindowTest, LambdaNamesAreShortenedShortestMatchFirst) {
  // A match runs from "<lambda" to the nearest ">::operator ()" on the same line. In the last case
  // it starts at the first "<lambda" and swallows the inner one, giving one "<lambda>".
  const std::pair<std::string, std::wstring> cases[] = {
      {"a::<lambda_1>::operator ()::b", L"a::<lambda>::b"},
      {"<lambda_1>::operator ()<lambda_2>::operator ()", L"<lambda><lambda>"},
      {"<lambda>::operator ()", L"<lambda>::operator ()"},  // the pattern needs a character after "lambda"
      {"no lambda here", L"no lambda here"},
      {"日本語 <lambda_x>::operator ()", L"日本語 <lambda>"},
      {"<lambda_1\n>::operator ()", L"<lambda_1\n>::operator ()"},  // a name never spans lines
      {"<lambda<lambda_2>::operator ()", L"<lambda>"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(LogViewControl::shortenLambdaName(text), expected) << text;
  // However long the line, as a quoted file may make it.
  const std::string longName = "<lambda" + std::string(200000, 'x') + ">::operator ()";
  // Both huge inputs must return. The 200000-character name still collapses to "<lambda>!". The
  // unclosed run never meets ">::operator ()", so it comes back unchanged, only widened.
  EXPECT_EQ(LogViewControl::shortenLambdaName(longName + "!"), L"<lambda>!");
  std::string unclosed;
  for (int i = 0; i < 20000; ++i) unclosed += "<lambda";
  EXPECT_EQ(LogViewControl::shortenLambdaName(unclosed), System::utf8ToWide(unclosed));
}

TEST_F(LogWindowTest, HidingStopsThePollOnceAndShowingStartsItOnce) {
  // Hiding drops exactly one wait handle. Three more toggles from hidden end shown, and the count
  // returns to its first value rather than growing, so each show registers the poll once.
  const size_t shown = windows().waitHandleCount();
  EXPECT_TRUE(view().shown);
  window->toggleVisible();
  EXPECT_FALSE(view().shown);
  EXPECT_EQ(windows().waitHandleCount(), shown - 1);
  for (int i = 0; i < 1000; ++i) System::Log::info("p", "while hidden %d", i);
  window->toggleVisible();
  window->toggleVisible();
  window->toggleVisible();
  EXPECT_EQ(windows().waitHandleCount(), shown);
  waitForPoll();
  view().collectLines();
  ASSERT_FALSE(view().lines.empty());
  // After showing again, the poll picks up the lines logged while hidden, and the newest one is
  // first.
  EXPECT_NE(view().lines[0].text.find("while hidden 999"), std::string::npos);
}

TEST_F(LogWindowTest, ManyThreadsLoggingAtOnceLeaveTheNewestLinesShown) {
  {
    std::lock_guard<std::mutex> lock(logger->mutex());
    // Raised from its default so the view can hold 10000 lines, still far fewer than the 100000
    // logged (4 threads x 25000).
    logger->maxViewLine = 10000;
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 25000; ++i) System::Log::info("p", "thread %d line %d", t, i);
    });
  }
  // The loop keeps polling and painting while the threads log.
  for (int i = 0; i < 20; ++i) {
    Platform::WindowInput::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (auto& thread : threads) thread.join();
  waitForPoll();
  EXPECT_EQ(view().totalLines, 10000);
  EXPECT_EQ(view().topLine, 10000 - view().visibleLines);
  view().collectLines();
  ASSERT_EQ(static_cast<int>(view().lines.size()), view().visibleLines);
  EXPECT_NE(view().lines[0].text.find("line 24999"), std::string::npos);
}

}  // namespace
