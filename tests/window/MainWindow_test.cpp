#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/QtModalPrompt.h"
#include "platform/qt/ToolTipWindow.h"
#include "platform/qt/VirtualKey.h"
#include "system/ErrorReport.h"
#include "system/Timer.h"
#include "window/MessageBoxes.h"
#include "window/ToolTips.h"
#include "window/WindowClientRenderTarget.h"
#include "window/WindowTest.h"

using Input = Platform::WindowInput;
using Key = Platform::VirtualKey;

namespace {

class Client final : public Window::WindowClientRenderTarget {
 public:
  Client(const char* group, Window::WindowClientLayout layout)
      : Window::WindowClientRenderTarget(L"test", group, layout) {
    contextMenuEnabled = true;
  }
  void procPaint() override {
    DrawScope scope(*this, pixelRect.left, pixelRect.top, pixelRect.left + pixelRect.width,
                    pixelRect.top + pixelRect.height, true);
    fillRectangle(0, 0, pixelRect.width, pixelRect.height, brushes.text.get());
  }
};

// Plays the user with the toolkit's own popup menus and message boxes: every 30 ms the next step runs once its
// condition holds. Gives up (closing whatever is open) after five seconds.
class Driver {
 public:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  explicit Driver(std::vector<Step> steps) : steps_(std::move(steps)) {
    timer_.set(30, [this] { tick(); });
  }
  bool finished() const { return next_ >= steps_.size(); }
  bool gaveUp() const { return gaveUp_; }

 private:
  void tick() {
    if (finished() || ticking_) return;
    ticking_ = true;  // a step may open a nested loop in which the timer goes on
    if (++ticks_ > 5000 / 30) {
      gaveUp_ = true;
      next_ = steps_.size();
      if (Input::popupOpen()) Input::popupKey(Key::Escape);
      Input::answerModalBox(Platform::ModalPrompt::AnswerCancel);
    } else if (steps_[next_].ready()) {
      const size_t current = next_++;
      steps_[current].act();
    }
    ticking_ = false;
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  int ticks_ = 0;
  bool ticking_ = false;
  bool gaveUp_ = false;
  System::Timer timer_;
};

class MainWindowTest : public kvtest::WindowFixture {};

}  // namespace

// Run once offscreen and once on an X server.
TEST_F(MainWindowTest, APopupMenuATooltipAndAPostedBoxWorkInTheRealWindow) {
  Platform::QtModalPrompt toolkit;  // the product's menus and boxes, not the scripted ones
  Dialog::installErrorReport();
  Client explorer("Window.test.explorer", {0, 0, 0.3f, 1, 0, true});
  Client centre("Window.test.centre", {0.3f, 0, 1, 1, 4, true});
  windows().relayout();

  // The placement menu from a right click: its second area chosen with the keys. Each key waits for the menu it
  // is meant for to be on screen (under load an X server shows the submenu well after the key that opens it).
  {
    auto shown = [](int menus) { return [menus] { return Input::popupsShown() == menus; }; };
    Driver driver({{shown(1), [] { Input::popupKey(Key::Down); }},
                   {shown(1), [] { Input::popupKey(Key::Right); }},  // opens "ウィンドウ配置"
                   {shown(2), [] { Input::popupKey(Key::Down); }},
                   {shown(2), [] { Input::popupKey(Key::Return); }}});
    input->click(50, 50, Input::Right);  // returns when the menu has closed
    EXPECT_FALSE(driver.gaveUp());
    EXPECT_FALSE(Input::popupOpen());
  }
  EXPECT_EQ(explorer.area, 1);
  EXPECT_GT(explorer.pixelRect.left, centre.pixelRect.left);

  // A tooltip beside the window's top-left corner.
  int x = 20, y = 30;
  windows().window()->clientToScreen(x, y);
  Window::ToolTips::show(x, y, L"ツールチップ", 0);
  Input::processEvents();
  ASSERT_NE(Window::ToolTips::window(), nullptr);
  EXPECT_TRUE(Window::ToolTips::window()->isVisible());
  EXPECT_EQ(Window::ToolTips::window()->x(), x);
  EXPECT_EQ(Window::ToolTips::window()->y(), y);
  Window::ToolTips::hide();

  // An error posted by a worker: shown by the loop, answered, and the loop goes on.
  std::wstring shown;
  {
    std::thread([] { Dialog::postError(L"export failed (%d)", 5); }).join();
    Driver driver({{[] { return !Input::modalBoxText().empty(); },
                    [&] {
                      shown = Input::modalBoxText();
                      Input::answerModalBox(Platform::ModalPrompt::AnswerOk);
                    }},
                   {[] { return Input::modalBoxText().empty(); }, [] { windows().destroyWindow(); }}});
    windows().processMessage();
    EXPECT_FALSE(driver.gaveUp());
  }
  EXPECT_EQ(shown, L"export failed (5)");
  System::ErrorReport::install(nullptr, nullptr);
}
