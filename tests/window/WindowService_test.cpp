/*
 * Exercises the top-level window service: wait-handle callbacks dispatched on the loop's thread,
 * exceptions leaving processMessage, close confirmation, saved position settings, locking input
 * behind a filter, and what the client area paints. Docked client windows are laid out from
 * fractional rectangles into pixel rectangles separated by separator strips. The fixture compares
 * back-buffer pixels against style colours converted to opaque 0xAARRGGBB. Most tests drive
 * windowProc or the input helper, then run processMessage, which returns when the window is
 * destroyed or the loop otherwise ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "media/draw/StyleColor.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/DrawSurface.h"
#include "system/MessageLoop.h"
#include "system/SyncEvent.h"
#include "window/FooterBar.h"
#include "window/StyleMetrics.h"
#include "window/WindowClientRenderTarget.h"
#include "window/WindowTest.h"

using kvtest::Probe;
using Lines = std::vector<std::string>;
using Type = Platform::WindowMessage::Type;

namespace {

class WindowServiceTest : public kvtest::WindowFixture {
 protected:
  // The style colour of a key as the back buffer holds it (0xAARRGGBB, opaque).
  static uint32_t styleColor(const char* key) {
    const System::ColorRGBA c = Resource::StyleColor::colorOf(Resource::StyleColor::value(key));
    auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
    // Each float channel is scaled and rounded, so 0.5 becomes 128 (127.5 + 0.5 truncated); alpha
    // is forced to FF.
    return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
  }
  static uint32_t pixel(int x, int y) { return windows().target->pixel(x, y); }
};

// A docked window that fills itself with one colour and counts its moves.
class Client final : public Window::WindowClientRenderTarget {
 public:
  // The layout gives left, top, right and bottom as fractions of the layout extent, then an
  // integer and the visibility flag.
  Client(const char* group, Window::WindowClientLayout layout)
      : Window::WindowClientRenderTarget(L"test", group, layout) {}
  void procPaint() override {
    // The scope covers the window's pixel rectangle in client coordinates, while the fill below
    // uses coordinates local to it.
    DrawScope scope(*this, pixelRect.left, pixelRect.top, pixelRect.left + pixelRect.width,
                    pixelRect.top + pixelRect.height, true);
    // The text brush is used so checks can compare against the "Text" style colour.
    fillRectangle(0, 0, pixelRect.width, pixelRect.height, brushes.text.get());
  }
  void procMove() override { ++moves; }
  int moves = 0;
};

}  // namespace

TEST_F(WindowServiceTest, WaitHandleCallbacksRunOnTheUserInterfaceThread) {
  Sync::Event first, second;
  std::thread::id ranOn;
  int secondRuns = 0;
  windows().addWaitHandle(first, [&] {
    ranOn = std::this_thread::get_id();
    // The signal is cleared before the handle is removed in the same callback, which the service
    // must allow.
    first.reset();
    windows().removeWaitHandle(first.handle());  // a callback may remove its own handle
    second.set();
  });
  windows().addWaitHandle(second, [&] {
    ++secondRuns;
    second.reset();
    windows().destroyWindow();  // ends the loop
  });
  // A second registration of a handle keeps the first callback.
  windows().addWaitHandle(second, [] { ADD_FAILURE() << "replaced callback ran"; });
  EXPECT_EQ(windows().waitHandleCount(), 2u);

  // Set from another thread so the check below proves the callback was moved to the loop's thread.
  std::thread worker([&] { first.set(); });
  windows().processMessage();
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(secondRuns, 1);
  // Only the first handle removed itself; the second is still registered.
  EXPECT_EQ(windows().waitHandleCount(), 1u);
  EXPECT_TRUE(windows().window()->isDestroyed());
}

TEST_F(WindowServiceTest, AnExceptionFromACallbackEndsTheLoopAndIsRethrownThere) {
  Sync::Event event;
  int runs = 0;
  windows().addWaitHandle(event, [&] {
    ++runs;
    event.reset();
    throw std::runtime_error("callback failed");
  });
  event.set();
  EXPECT_THROW(
      {
        try {
          windows().processMessage();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "callback failed");
          // Rethrown after checking the message so EXPECT_THROW sees the same exception leave
          // processMessage.
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(runs, 1);
  // The exception ends the loop without destroying the window.
  EXPECT_FALSE(windows().window()->isDestroyed());
}

TEST_F(WindowServiceTest, ClosingAsksTheConfirmationAndADeclinedCloseKeepsTheWindow) {
  int asked = 0;
  bool allow = false;
  windows().confirmClose = [&] {
    ++asked;
    return allow;
  };
  input->close();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(windows().window()->isDestroyed());
  allow = true;
  // Posted so the close happens inside the running loop, whose end processMessage waits for.
  System::MessageLoop::postCall([&] { input->close(); });
  windows().processMessage();  // returns once the window is gone
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(windows().window()->isDestroyed());
}

TEST_F(WindowServiceTest, AWindowClosedBeforeTheLoopRunsEndsTheLoopAtOnce) {
  input->close();  // while start-up still runs, before the loop
  ASSERT_TRUE(windows().window()->isDestroyed());
  bool looped = false;
  System::MessageLoop::postCall([&] {
    looped = true;
    // Would end the loop if it ran; looped staying false shows the loop never started.
    System::MessageLoop::current()->quit(0);
  });
  windows().processMessage();
  EXPECT_FALSE(looped);
}

TEST_F(WindowServiceTest, ThePositionSettingsFollowTheWindowButNotWhileMaximised) {
  // Builds a moved-and-sized position message and feeds it straight to windowProc.
  auto position = [&](int x, int y, int w, int h, bool maximized, bool minimized) {
    Platform::WindowMessage message;
    message.type = Type::WindowPosChanged;
    message.x = x;
    message.y = y;
    message.width = w;
    message.height = h;
    message.moved = message.sized = true;
    message.maximized = maximized;
    message.minimized = minimized;
    windows().windowProc(message);
  };
  position(30, 40, 900, 600, false, false);
  EXPECT_EQ((std::vector<int>{windows().x, windows().y, windows().w, windows().h, windows().zoom}),
            (std::vector<int>{30, 40, 900, 600, 0}));
  position(0, 0, 1920, 1080, true, false);
  position(0, 0, 0, 0, false, true);
  // Neither the maximised nor the minimised message replaced the stored rectangle, and zoom
  // records the maximised state as 1.
  EXPECT_EQ((std::vector<int>{windows().x, windows().y, windows().w, windows().h, windows().zoom}),
            (std::vector<int>{30, 40, 900, 600, 1}));
}

TEST_F(WindowServiceTest, WhileLockedTheWindowTakesNoInputExceptThroughTheFilter) {
  Probe a("a", {100, 100, 100, 100});
  std::vector<Type> filtered;
  int asked = 0;
  // Counts the question and returns true, so any close that got past the filter would destroy the
  // window.
  windows().confirmClose = [&] { return ++asked, true; };
  windows().setWindowEnabled(false, [&](Platform::WindowMessage& message) {
    filtered.push_back(message.type);
    return false;
  });
  input->click(150, 150);
  input->keyDown('A', L"a");
  input->close();
  EXPECT_TRUE(a.take().empty());
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(windows().window()->isDestroyed());
  // Each kind of input sent above must have passed through the filter.
  for (Type type : {Type::LeftButtonDown, Type::LeftButtonUp, Type::KeyDown, Type::Char, Type::Close})
    EXPECT_NE(std::find(filtered.begin(), filtered.end(), type), filtered.end());
  // Unlocked without a filter, input reaches the probe again.
  windows().setWindowEnabled(true);
  input->click(150, 151);
  EXPECT_FALSE(a.take().empty());
}

TEST_F(WindowServiceTest, WithoutVisibleWindowsTheClientAreaShowsTheBackgroundBorderAndFooter) {
  windows().resize(640, 480);
  const int s = Window::StyleMetrics::windowSeparatorSize;
  const int footerTop = 480 - Window::StyleMetrics::footerHeight;
  // One past the last background column lands on the right border.
  const int layoutRight = windows().layoutWidth() - s + 1;  // one past the last background column
  EXPECT_EQ(pixel(320, 200), styleColor("Background"));
  EXPECT_EQ(pixel(0, 200), styleColor("WindowBorder"));
  EXPECT_EQ(pixel(layoutRight, 200), styleColor("WindowBorder"));
  EXPECT_EQ(pixel(320, footerTop + 2), styleColor("Footer"));

  // A progress message: the progress background, and the bar up to the progress.
  const auto progress = Resource::StyleColor::value("FooterProgress").split(",");
  auto opaque = [](const System::IniFile::VALUE& value) {
    const System::ColorRGBA c = Resource::StyleColor::colorOf(value);
    auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
    return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
  };
  windows().footer()->setProgress(L"Loading", nullptr, 0.5f);
  EXPECT_EQ(pixel(300, footerTop + 1), opaque(progress.back()));
  // At 0.5 across a 640-pixel window the bar ends near the middle, so column 300 is inside it and
  // 600 beyond it.
  EXPECT_EQ(pixel(600, footerTop + 1), opaque(progress.front()));
  // An empty text with progress 0 brings back the plain footer.
  windows().footer()->setProgress(L"", nullptr, 0.0f);
  EXPECT_EQ(pixel(300, footerTop + 1), styleColor("Footer"));
}

TEST_F(WindowServiceTest, DockedWindowsTileTheLayoutExtentInPixels) {
  // Two left windows stored apart and out of order, a centre window, and a hidden right window.
  Client lower("Window.test.lower", {0.0f, 0.6f, 0.3f, 0.9f, 0, true});
  Client upper("Window.test.upper", {0.0f, 0.1f, 0.3f, 0.3f, 0, true});
  Client centre("Window.test.centre", {0.3f, 0.0f, 1.0f, 1.0f, 4, true});
  Client hidden("Window.test.hidden", {0.8f, 0.0f, 1.0f, 1.0f, 1, false});
  windows().resize(1002, 619);
  const int s = Window::StyleMetrics::windowSeparatorSize;
  // The layout extent for a 1002 by 619 client area adds one separator size and removes the footer
  // height in height.
  const int W = 1002 + s - 2, H = 619 + s - Window::StyleMetrics::footerHeight;
  ASSERT_EQ(windows().layoutWidth(), W);
  ASSERT_EQ(windows().layoutHeight(), H);

  // The left strip keeps its share against the centre; the upper window comes first with its 0.2 : 0.3 height.
  EXPECT_FLOAT_EQ(upper.top, 0.0f);
  // Heights 0.2 (0.1 to 0.3) and 0.3 (0.6 to 0.9) are scaled to fill the strip: 0.2 / 0.5 = 0.4,
  // so upper spans 0 to 0.4 and lower 0.4 to 1.
  EXPECT_NEAR(upper.bottom, 0.4f, 1e-6);
  EXPECT_NEAR(lower.top, 0.4f, 1e-6);
  EXPECT_FLOAT_EQ(lower.bottom, 1.0f);
  EXPECT_NEAR(upper.right, 0.3f, 1e-6);
  EXPECT_NEAR(centre.left, 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(centre.right, 1.0f);

  // The column where the left strip meets the centre; each side gives up separator width around
  // it.
  const int split = static_cast<int>(W * upper.right);
  EXPECT_EQ(upper.pixelRect.left, 1);
  EXPECT_EQ(upper.pixelRect.width, split - s);
  EXPECT_EQ(centre.pixelRect.left, split + 1);
  EXPECT_EQ(centre.pixelRect.width, W - s - split);
  // A hidden window gets a zero-width rectangle far to the right.
  EXPECT_EQ(hidden.pixelRect.left, 65536);
  EXPECT_EQ(hidden.pixelRect.width, 0);
  EXPECT_GE(upper.moves, 1);

  // Windows paint themselves; the separators between them take the separator colour.
  const uint32_t text = styleColor("Text");
  EXPECT_EQ(pixel(upper.pixelRect.left + 5, upper.pixelRect.top + 5), text);
  EXPECT_EQ(pixel(split + 1 + 5, 10), text);
  // Column split - 1 lies in the gap after upper's last pixel and takes the separator colour.
  EXPECT_EQ(pixel(split - 1, 10), styleColor("WindowSeparator"));

  // Showing the hidden right window makes room for it in an area of its own.
  windows().makeRoomForClient(hidden);
  hidden.setVisible(true);
  windows().relayout();
  EXPECT_NEAR(hidden.left, 0.8f, 1e-5);
  EXPECT_NEAR(centre.right, 0.8f, 1e-5);
  EXPECT_GT(hidden.pixelRect.width, 0);
}
