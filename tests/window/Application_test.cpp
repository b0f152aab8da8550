/*
 * Drives the whole program through Window::Application::run and checks what can be seen of its
 * life cycle: the order in which services are acquired and released, the message loop between
 * them, the saved ini store, the prompts shown on failure and the window's pixels. The fixture
 * installs an observer that records every event string and then passes it to a per-test callback.
 * Each test can then act at a chosen point of start-up (an "acquire" event) or of the loop
 * ("loop"), usually by posting a call that closes the main window. kServices fixes the expected
 * acquisition order, and releases() turns it into the expected shutdown order.
 */
#include "window/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "edit/UndoService.h"
#include "media/draw/StyleColor.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/WindowInput.h"
#include "support/TestEnv.h"
#include "system/EventService.h"
#include "system/MessageLoop.h"
#include "system/Service.h"
#include "system/Timer.h"
#include "window/FooterBar.h"
#include "window/StyleMetrics.h"
#include "window/WindowService.h"
#include "window/WindowTest.h"

using Lines = std::vector<std::string>;

namespace {

// Expected acquisition order of the services, as named in the "acquire <name>" events; the
// expected release order is its exact reverse. The failed start-up test relies on
// Window::WindowMouseService being the eleventh entry.
const Lines kServices = {
    "Setting::SettingService",   "System::Log::Logger",        "Translate::TranslateService",
    "Media::ImageService",       "Media::Direct2DService",     "Media::Direct3DService",
    "Media::XAudio2Service",     "Resource::ResourceService",  "Event::EventService",
    "Window::Shortcut",          "Window::WindowMouseService", "Window::WindowService",
    "Plugin::InputService",      "Plugin::OutputService",      "Plugin::ScriptService",
    "Cache::CacheService",       "Effect::EffectService",      "Undo::UndoService",
    "Edit::EditService",         "Render::RenderService",      "Render::PlayerService",
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { Platform::QtApplication::ensureWidgets(); }
  // The observer and the exception handler are static hooks shared by every run, so they are
  // cleared here; a leftover observer would still capture this fixture and a finished test's
  // locals.
  void TearDown() override {
    Window::Application::setObserver({});
    Window::Application::setApplicationExceptionHandler({});
  }

  // Runs the program; `onEvent` sees every start-up and shutdown event after it is logged.
  int run(std::function<void(const std::string&)> onEvent = {}) {
    // The event is recorded before onEvent runs, so an event whose callback throws (as in the
    // failed start-up test) is already in the list.
    Window::Application::setObserver([this, onEvent](const std::string& event) {
      events.push_back(event);
      if (onEvent) onEvent(event);
    });
    // Kept static so the argument storage outlives the call to run; argv ends with a null entry,
    // as main's does.
    static int argc = 1;
    static char name[] = "korvane2";
    static char* argv[] = {name, nullptr};
    return Window::Application::run(argc, argv);
  }

  static Window::WindowService& windows() { return Window::WindowService::require(); }

  // The user closes the main window once the loop runs.
  static void closeWhenRunning(const std::string& event) {
    // The close is posted rather than done inside the observer, so the "loop" event returns first
    // and the close then runs as an ordinary message of the loop, as a user's click would.
    if (event == "loop") System::MessageLoop::postCall([] { Platform::WindowInput(*windows().window()).close(); });
  }

  static Lines acquisitions(const Lines& names) {
    Lines out;
    for (const std::string& name : names) out.push_back("acquire " + name);
    return out;
  }
  // Takes names by value so it can reverse its own copy; for {"A", "B"} it returns {"release B",
  // "release A"}.
  static Lines releases(Lines names) {
    std::reverse(names.begin(), names.end());
    Lines out;
    for (const std::string& name : names) out.push_back("release " + name);
    return out;
  }

  // Records every modal prompt the program shows in shown and answers from answers, so dialogs are
  // checked without a user.
  kvtest::ScriptedPrompt prompt;
  Lines events;
};

// Converts a style colour to the 0xAARRGGBB form of grabbed pixels with alpha forced to 255; each
// channel is rounded, e.g. r = 0.5 gives 0.5 * 255 + 0.5 = 128, so 0x80.
uint32_t opaque(const System::IniFile::VALUE& value) {
  const System::ColorRGBA c = Resource::StyleColor::colorOf(value);
  auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
  return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

uint32_t styleColor(const char* key) { return opaque(Resource::StyleColor::value(key)); }

}  // namespace

TEST_F(ApplicationTest, StartsInOrderRunsTheLoopAndReleasesInReverseOrder) {
  Lines listeners;
  std::wstring footerDuringStartUp;
  const int code = run([&](const std::string& event) {
    // The listeners are added as soon as the event service exists; the expected order before,
    // loop, after shows that the "loop" event fires between the two lists.
    if (event == "acquire Event::EventService") {
      auto& service = *System::Service<Event::EventService>::get();
      service.beforeLoopListeners.push_back([&] { listeners.push_back("before"); });
      service.afterLoopListeners.push_back([&] { listeners.push_back("after"); });
    }
    // Read during acquisition of the window service, while the footer still shows the start-up
    // progress text; by the loop it must be empty again.
    if (event == "acquire Window::WindowService") footerDuringStartUp = windows().footer()->progressMessage();
    if (event == "loop") {
      EXPECT_TRUE(windows().footer()->progressMessage().empty());
      listeners.push_back("loop");
    }
    closeWhenRunning(event);
  });
  EXPECT_EQ(code, 0);
  Lines expected = acquisitions(kServices);
  expected.push_back("loop");
  for (const std::string& line : releases(kServices)) expected.push_back(line);
  EXPECT_EQ(events, expected);
  EXPECT_EQ(listeners, (Lines{"before", "loop", "after"}));
  EXPECT_EQ(footerDuringStartUp, L"Initializing...");
  EXPECT_TRUE(prompt.shown.empty());
  // The main ini store was saved with the window's settings.
  const std::string ini = kvtest::readFile(kvtest::dataRoot() + "/korvane2.ini");
  // The ini file is written during shutdown, so it can be read back only after run has returned.
  EXPECT_NE(ini.find("[Window]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("zoom=0"), std::string::npos) << ini;
  // Once run returns every service has been released, so the lookups yield null.
  EXPECT_EQ(System::Service<Window::WindowService>::get(), nullptr);
  EXPECT_EQ(System::Service<Setting::SettingService>::get(), nullptr);
}

TEST_F(ApplicationTest, ATerminationSignalClosesTheMainWindowAndShutsDownInOrder) {
  const int code = run([&](const std::string& event) {
    if (event != "loop") return;
    System::Service<Undo::UndoService>::get()->modified = true;
    // SIGTERM raised inside the loop acts as a close of the main window: with the undo state
    // modified, the discard prompt appears once, and shutdown still ends with the first service
    // released last.
    std::raise(SIGTERM);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(prompt.shown.size(), 1u);  // as if the user closed the window: the unsaved changes are asked about
  EXPECT_EQ(events.back(), "release Setting::SettingService");
  EXPECT_NE(kvtest::readFile(kvtest::dataRoot() + "/korvane2.ini").find("[Window]"), std::string::npos);
}

TEST_F(ApplicationTest, ClosingWithUnsavedChangesAsksAndADeclinedCloseKeepsTheProgramRunning) {
  // The first answer declines the first close and the second answer accepts the second one; the
  // two posted calls below run in that order.
  prompt.answers = {Platform::ModalPrompt::AnswerCancel, Platform::ModalPrompt::AnswerOk};
  bool openAfterDecline = false;
  const int code = run([&](const std::string& event) {
    if (event != "loop") return;
    System::Service<Undo::UndoService>::get()->modified = true;
    System::MessageLoop::postCall([] { Platform::WindowInput(*windows().window()).close(); });
    System::MessageLoop::postCall([&] {
      // Checked inside the second call, after the first close was declined and before this call
      // closes the window again.
      openAfterDecline = !windows().window()->isDestroyed();
      Platform::WindowInput(*windows().window()).close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(openAfterDecline);
  ASSERT_EQ(prompt.shown.size(), 2u);
  EXPECT_EQ(prompt.shown[0].buttons, Platform::ModalPrompt::OkCancel);
  EXPECT_NE(prompt.shown[0].text.find(L"破棄"), std::wstring::npos);
  EXPECT_EQ(events.back(), "release Setting::SettingService");
}

TEST_F(ApplicationTest, AWindowStoredOnAScreenThatIsGoneOpensOnTheScreen) {
  // A stored position far outside any screen; the window must come up on a screen and keep the
  // stored width of 900.
  kvtest::writeFile(kvtest::dataRoot() + "/korvane2.ini", "[Window]\r\nx=50000\r\ny=-40000\r\nw=900\r\nh=500\r\n");
  int x = -1, y = -1;
  const int code = run([&](const std::string& event) {
    if (event == "loop") {
      x = y = 0;
      windows().window()->clientToScreen(x, y);
      EXPECT_EQ(windows().clientRect().width, 900);
    }
    closeWhenRunning(event);
  });
  EXPECT_EQ(code, 0);
  // The client origin must land within 200 pixels of a screen's top-left corner.
  EXPECT_GE(x, 0);
  EXPECT_LT(x, 200);
  EXPECT_GE(y, 0);
  EXPECT_LT(y, 200);
}

TEST_F(ApplicationTest, AFailedStartUpReleasesWhatExistsInReverseShowsWhyAndExitsNonZero) {
  const int code = run([](const std::string& event) {
    // The throw aborts start-up at the twelfth service. Because the event was recorded before
    // onEvent ran, that acquire is already in the list.
    if (event == "acquire Window::WindowMouseService") throw std::runtime_error("no pointer today");
  });
  EXPECT_NE(code, 0);
  // The first eleven names are expected both as acquisitions and, reversed, as releases.
  const Lines made(kServices.begin(), kServices.begin() + 11);
  Lines expected = acquisitions(made);
  for (const std::string& line : releases(made)) expected.push_back(line);
  EXPECT_EQ(events, expected);
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].caption, L"Korvane Laystra : Application Exception");
  EXPECT_EQ(prompt.shown[0].text, L"no pointer today");
  // The prompt has no owner because the failure is shown after the main window is gone.
  EXPECT_EQ(prompt.shown[0].owner, nullptr);  // the main window is gone by then
  EXPECT_EQ(System::Service<Setting::SettingService>::get(), nullptr);
}

TEST_F(ApplicationTest, ABrokenConfigurationStopsStartUpBeforeAnythingExists) {
  // A value that is not an int for an integer setting makes the settings load fail before the
  // first acquire event is logged, so events stays empty and the prompt quotes the parser's
  // message.
  kvtest::writeFile(kvtest::dataRoot() + "/korvane2.ini", "[Direct3D]\r\nHighDpiMode=on\r\n");
  const int code = run();
  EXPECT_NE(code, 0);
  EXPECT_TRUE(events.empty());
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_NE(prompt.shown[0].text.find(L"ini file parameter invalid format(int)."), std::wstring::npos);
}

TEST_F(ApplicationTest, AnExceptionThatEndsTheLoopIsHandledOnceAndShutdownRunsInFull) {
  std::vector<std::string> handled;
  bool afterLoop = false;
  Window::Application::setApplicationExceptionHandler(
      [&](const std::exception& exception) { handled.push_back(exception.what()); });
  const int code = run([&](const std::string& event) {
    if (event == "acquire Event::EventService")
      System::Service<Event::EventService>::get()->afterLoopListeners.push_back([&] { afterLoop = true; });
    // A posted call that throws inside the loop ends it; the handler must see the exception
    // exactly once, the after-loop listeners must still run, and shutdown must release every
    // service.
    if (event == "loop") System::MessageLoop::postCall([] { throw std::runtime_error("handler failed"); });
  });
  EXPECT_NE(code, 0);
  EXPECT_EQ(handled, (std::vector<std::string>{"handler failed"}));
  EXPECT_TRUE(afterLoop);
  // Compares the last kServices.size() events with the full reverse release order.
  EXPECT_EQ(std::vector<std::string>(events.end() - static_cast<ptrdiff_t>(kServices.size()), events.end()),
            releases(kServices));
}

// Run once offscreen and once on an X server: the main window's pixels as the screen shows them.
TEST_F(ApplicationTest, MainWindowShowsTheStyleColours) {
  std::vector<uint32_t> starting, running;
  int width = 0, height = 0, clientHeight = 0;
  uint32_t progressBack = 0, footer = 0, background = 0, border = 0;
  System::Timer timer;
  // Waits up to 3000 for the window to be exposed and processes pending events a few times so
  // paints land. It then reads the window's on-screen pixels and size, and also the client height.
  auto grab = [&](std::vector<uint32_t>& pixels) {
    Platform::NativeWindow& window = *windows().window();
    window.waitExposed(3000);
    for (int i = 0; i < 5; ++i) Platform::WindowInput::processEvents();
    ASSERT_TRUE(window.grabFromScreen(pixels, width, height));
    clientHeight = window.clientHeight();
  };
  const int code = run([&](const std::string& event) {
    if (event == "acquire Window::WindowService") {
      // FooterProgress holds a comma-separated list; its first entry is taken as the progress
      // background colour.
      progressBack = opaque(Resource::StyleColor::value("FooterProgress").split(",").front());
      footer = styleColor("Footer");
      background = styleColor("Background");
      border = styleColor("WindowBorder");
      // Grabbed while the window service is being acquired, when the progress footer is painted.
      grab(starting);
    }
    if (event == "loop") {
      // A little later, from a timer of the loop: the window has been repainted by then.
      System::MessageLoop::postCall([&] {
        timer.set(100, [&] {
          // Cleared at once so the 100 timer fires only this once, even while grab pumps events.
          timer.clear();
          grab(running);
          Platform::WindowInput(*windows().window()).close();
        });
      });
    }
  });
  ASSERT_EQ(code, 0);
  // The stored size is the window's; its client area is what lies below the menu bar.
  ASSERT_EQ(width, 1280);
  // The grabbed height equals the client height, so the grab covers only the area below the menu
  // bar, at the stored width of 1280.
  ASSERT_EQ(height, clientHeight);
  ASSERT_GT(height, 600);
  ASSERT_LT(height, 720);
  auto at = [&](const std::vector<uint32_t>& pixels, int x, int y) {
    // Row-major indexing; alpha is forced to 255 so that grabs with or without an alpha channel
    // compare equal to opaque().
    return pixels[static_cast<size_t>(y * width + x)] | 0xFF000000u;
  };
  const int footerTop = height - Window::StyleMetrics::footerHeight;

  // While the services load: the progress footer with "Initializing..." at its left.
  ASSERT_FALSE(starting.empty());
  EXPECT_EQ(at(starting, 1200, footerTop + 3), progressBack);
  // Counts the pixels in the footer's left 200 columns that differ from the progress background;
  // more than 30 shows that text was drawn there.
  int inked = 0;
  for (int y = footerTop; y < height; ++y)
    for (int x = 0; x < 200; ++x) inked += at(starting, x, y) != progressBack;
  EXPECT_GT(inked, 30);

  // Running, without component windows: background, its one-pixel border and the plain footer.
  ASSERT_FALSE(running.empty());
  EXPECT_EQ(at(running, 640, 300), background);
  // Columns 0 and 1279 are the first and last of the 1280-wide grab, where the one-pixel border
  // lies.
  EXPECT_EQ(at(running, 0, 300), border);
  EXPECT_EQ(at(running, 1279, 300), border);
  EXPECT_EQ(at(running, 640, footerTop + 3), footer);
  EXPECT_EQ(at(running, 10, footerTop + 3), footer);
}

// With no exception handler installed, the exception must show a prompt whose text starts with the
// message, and a file named with the ExceptionBackup_ prefix must appear under Backup.
TEST_F(ApplicationTest, WithoutAHandlerTheEditServiceShowsTheExceptionAndKeepsABackup) {
  const int code = run([&](const std::string& event) {
    if (event == "loop") System::MessageLoop::postCall([] { throw std::runtime_error("broken edit"); });
  });
  EXPECT_NE(code, 0);
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_EQ(prompt.shown[0].caption, L"Korvane Laystra : Application Exception");
  // rfind with position 0 matches only at the start, so this checks for a prefix.
  EXPECT_EQ(prompt.shown[0].text.rfind(L"broken edit", 0), 0u);
  bool backup = false;
  for (const auto& entry : std::filesystem::directory_iterator(kvtest::dataRoot() + "/Backup"))
    backup |= entry.path().filename().string().rfind("ExceptionBackup_", 0) == 0;
  EXPECT_TRUE(backup);
}
