/*
 * Starts the editor as a child program on the fixture's own X server and drives and watches it
 * from outside: startEditor finds and places its main window, the wait helpers poll window lists
 * or screenshots until a condition holds or time runs out, and step saves numbered screenshots
 * into the test's output folder. SetUp must run first, since every helper uses its server, input
 * and output folder; runs_ and steps_ count editor starts and screenshots so each run's log and
 * each shot gets its own file name.
 */
#include "e2e/EditorTest.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/TestEnv.h"

namespace kvtest {
namespace {

// At most this many pixels change when a text caret blinks.
constexpr int kCaretPixels = 60;

bool onPath(const std::string& program) {
  const char* path = getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  // Uses <= so a part after a trailing ':' is checked too; for PATH "/a:/b" the paths tried are
  // "/a/<program>" then "/b/<program>", and start reaches 6 and ends the loop.
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

void EditorTest::SetUp() {
  for (const char* tool : {"Xvfb", "xdotool", "ffmpeg", "ffprobe"}) {
    ASSERT_TRUE(onPath(tool)) << tool << " is not installed: scripts/install-deps.sh installs it";
  }
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  output_ = std::string(getenv("KORVANE2_TEST_ROOT")) + "/e2e/" + info->test_suite_name() + "." + info->name();
  // The folder is emptied on every run, so only this run's screenshots and logs are left in it.
  std::filesystem::remove_all(output_);
  std::filesystem::create_directories(output_);
  std::printf("[ output   ] %s\n", output_.c_str());
  server = std::make_unique<XServer>(outputFile("xvfb.log"));
  ASSERT_FALSE(server->display().empty()) << server->error();
  input = std::make_unique<XInput>(server->display());
  ASSERT_TRUE(screen.loadStyle(binDir() + "/style.conf"));
}

void EditorTest::TearDown() {
  // The editor is released before the X server it was started on.
  editor.reset();
  server.reset();
}

bool EditorTest::startEditor(const std::vector<std::string>& args) {
  ChildProgram::Options options;
  options.argv = {binDir() + "/korvane2"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.environment = {server->environment(), "QT_QPA_PLATFORM=xcb"};
#ifdef KV_SANITIZE_SUPPRESSIONS
  options.environment.push_back("ASAN_OPTIONS=detect_leaks=1:halt_on_error=1");
  options.environment.push_back("LSAN_OPTIONS=suppressions=" KV_SANITIZE_SUPPRESSIONS ":print_suppressions=0");
  options.environment.push_back("UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1");
#endif
  // runs_ numbers the logs editor-1.log, editor-2.log and so on; sanitizerReports reads back
  // exactly these.
  options.outputFile = outputFile("editor-" + std::to_string(++runs_) + ".log");
  editor = std::make_unique<ChildProgram>(options);
  window = {};
  windowId.clear();
  if (!editor->started()) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end && editor->running()) {
    // The main window is the largest of the editor's windows (a message box may come up with it).
    for (const std::string& id : input->findWindows("korvane2Manager")) {
      ScreenRect rect;
      // The 640-pixel minimum leaves out small windows, and the largest area wins, so a message
      // box shown alongside is not taken for the main window.
      if (input->geometry(id, rect.x, rect.y, rect.width, rect.height) && rect.width >= 640 &&
          rect.width * rect.height > window.width * window.height) {
        window = rect;
        windowId = id;
      }
    }
    if (!windowId.empty()) {
      // Success needs the exact kWindow geometry; otherwise the window is moved and the search
      // starts over on the next pass, so the move is checked by a fresh geometry read.
      if (window.x == kWindow.x && window.y == kWindow.y && window.width == kWindow.width &&
          window.height == kWindow.height) {
        return true;
      }
      input->place(windowId, kWindow.x, kWindow.y, kWindow.width, kWindow.height);
      window = {};
      windowId.clear();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::optional<ScreenRect> EditorTest::waitForDialog(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The do-while looks at least once, even with a zero timeout.
  do {
    for (const std::string& id : input->findWindows("korvane2Manager")) {
      ScreenRect rect;
      // Any window of the class other than the main one counts, but one with a width of 1 or less
      // does not.
      if (id != windowId && input->geometry(id, rect.x, rect.y, rect.width, rect.height) && rect.width > 1) {
        return rect;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

bool EditorTest::waitDialogsClosed(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    const std::vector<std::string> windows = input->findWindows("korvane2Manager");
    // True only when exactly one window of the class is left and it is the main one.
    if (windows.size() == 1 && windows.front() == windowId) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

std::optional<int> EditorTest::waitEditorExit(std::chrono::seconds timeout) {
  return editor ? editor->wait(timeout) : std::nullopt;
}

ScreenShot EditorTest::step(const std::string& name) {
  ScreenShot shot = server->capture();
  char number[16];
  // Two digits keep the names in order: the first step is saved as "01-<name>.png".
  std::snprintf(number, sizeof number, "%02d", ++steps_);
  const std::string path = outputFile(std::string(number) + "-" + name + ".png");
  if (shot.save(path)) std::printf("[ shot     ] %s\n", path.c_str());
  return shot;
}

ScreenShot EditorTest::waitFor(const std::function<bool(const ScreenShot&)>& test,
                               std::chrono::milliseconds timeout, std::chrono::milliseconds* elapsed) {
  const auto start = std::chrono::steady_clock::now();
  ScreenShot shot;
  do {
    shot = server->capture();
    if (test(shot)) {
      if (elapsed) {
        *elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      }
      return shot;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() - start < timeout);
  // On timeout elapsed is set to the full timeout, and the last shot is returned so the caller can
  // assert on it and show what was there.
  if (elapsed) *elapsed = timeout;
  return shot;
}

ScreenShot EditorTest::waitStill(std::chrono::milliseconds timeout) {
  ScreenShot last = server->capture();
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ScreenShot now = server->capture();
    // A blinking text caret is no drawing still to come.
    if (now.countDifferent(last, {0, 0, now.width, now.height}) <= kCaretPixels) return now;
    last = std::move(now);
  }
  return last;
}

std::string EditorTest::sanitizerReports() const {
  std::string reports;
  for (int run = 1; run <= runs_; ++run) {
    std::istringstream lines(readFile(outputFile("editor-" + std::to_string(run) + ".log")));
    for (std::string line; std::getline(lines, line);) {
      // "Sanitizer" catches the AddressSanitizer and LeakSanitizer headers, and "runtime error:"
      // catches UndefinedBehaviorSanitizer lines.
      if (line.find("Sanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos) {
        reports += line + "\n";
      }
    }
  }
  return reports;
}

std::string EditorTest::dataFolder() const { return getenv("KORVANE2_APPDATA"); }

std::string EditorTest::logText() const {
  std::string text;
  std::error_code ignored;
  // The error_code overload means a missing Log folder gives an empty text instead of throwing;
  // files are joined in the order the directory lists them.
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder() + "/Log", ignored)) {
    text += readFile(entry.path().string());
  }
  return text;
}

}  // namespace kvtest
