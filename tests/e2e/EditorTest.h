#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "e2e/ChildProgram.h"
#include "e2e/EditorScreen.h"
#include "e2e/ScreenShot.h"
#include "e2e/XInput.h"
#include "e2e/XServer.h"

namespace kvtest {

// The fixture of the end-to-end tests: an X server of the test's own, the editor program started on it with
// the test's fresh data folder, the user's input, and the screenshots of the steps, kept under the build
// folder ("test-data/e2e/<suite>.<case>/") so a failing step can be looked at.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The main window's place on the screen, set at every start: the layout the tests read is known from it and
  // the style. The screen's right part and bottom stay free for the drag source.
  static constexpr ScreenRect kWindow{0, 0, 1280, 960};

  // Starts the editor with the arguments (a project file, ...) and gives its main window its place; false when
  // no window came within the time.
  bool startEditor(const std::vector<std::string>& args = {});
  // Waits for a window of the editor other than the main window (a message box, a dialog) to show; its place,
  // or nothing when none came in time.
  std::optional<ScreenRect> waitForDialog(std::chrono::milliseconds timeout);
  // Waits until the editor shows no window but the main window; false when one stays.
  bool waitDialogsClosed(std::chrono::milliseconds timeout);
  // Waits for the editor to end; its wait status, or nothing when it did not end in time.
  std::optional<int> waitEditorExit(std::chrono::seconds timeout);

  // A screenshot of the step, saved as "<n>-<name>.png" beside the test's output; the path is printed.
  ScreenShot step(const std::string& name);
  // Takes screenshots until the test passes or the time is out; the last one. elapsed (when given) receives
  // the time from the call to the first shot that passed.
  ScreenShot waitFor(const std::function<bool(const ScreenShot&)>& test, std::chrono::milliseconds timeout,
                     std::chrono::milliseconds* elapsed = nullptr);
  // Waits until two screenshots 150 ms apart are the same but for a blinking caret (the editor has drawn what
  // it was asked to).
  ScreenShot waitStill(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // The lines of the editor's runs' output that are sanitizer reports (in the sanitizer build).
  std::string sanitizerReports() const;
  // The text of the log files in the data folder.
  std::string logText() const;
  // The data folder (%AppData%) of the run.
  std::string dataFolder() const;
  // A file in the test's output folder.
  std::string outputFile(const std::string& name) const { return output_ + "/" + name; }

  std::unique_ptr<XServer> server;
  std::unique_ptr<XInput> input;
  std::unique_ptr<ChildProgram> editor;
  // Where the main window is on the screen (set by startEditor).
  ScreenRect window;
  std::string windowId;
  EditorScreen screen;

 private:
  std::string output_;
  int steps_ = 0;
  int runs_ = 0;
};

}  // namespace kvtest
