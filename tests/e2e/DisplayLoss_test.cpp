#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/EditorTest.h"
#include "e2e/ProjectText.h"
#include "support/TestEnv.h"

namespace {

using namespace std::chrono_literals;
using kvtest::ScreenShot;
using Spans = std::vector<std::pair<int, int>>;

// One circle of 60 frames at the start of layer 1, moved to frame 30 by the user.
constexpr int kLength = 60, kMovedTo = 30;

// The object's frame key in the project file when it starts at a frame.
std::string frameKey(int start) {
  return "frame=" + std::to_string(start) + "," + std::to_string(start + kLength - 1) + "\r\n";
}

class DisplayLoss : public kvtest::EditorTest {
 protected:
  // Waits until layer 1 shows the one object starting at the frame.
  bool objectStartsAt(int frame) {
    const auto at = [&](const ScreenShot& s) {
      std::string why;
      if (!screen.locateTimeline(s, window, &why)) return false;
      const Spans objects = screen.objectsOnLayer(s, 1);
      return objects.size() == 1 && std::abs(objects[0].first - frame) <= 1 &&
             std::abs(objects[0].second - objects[0].first - kLength) <= 1;
    };
    return at(waitFor(at, 30s));
  }

  // The exception backups in the data folder's backup folder.
  std::vector<std::string> exceptionBackups() const {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder() + "/Backup", ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("ExceptionBackup_", 0) == 0 && entry.path().extension() == ".kvp2") {
        found.push_back(entry.path().string());
      }
    }
    return found;
  }
};

TEST_F(DisplayLoss, TheEditorKeepsTheUnsavedEditAsABackupAndEndsWithoutACrash) {
  const std::string file = outputFile("circle.kvp2");
  kvtest::writeFile(file, kvtest::figureProject(file, 1, 1, 1, kLength));
  ASSERT_TRUE(startEditor({file}));
  ASSERT_TRUE(objectStartsAt(0)) << "the project's object is not drawn";
  // Found again on the still screen: the window lays itself out again once it has its place.
  std::string why;
  ASSERT_TRUE(screen.locateTimeline(waitStill(), window, &why)) << why;

  // The unsaved edit: the object dragged 30 frames to the right, in the active window (the click that activates
  // a window is not delivered).
  ASSERT_TRUE(input->focus(windowId));
  const kvtest::ScreenRect row = screen.layerRow(1);
  const int y = row.y + row.height * 3 / 4;
  ASSERT_TRUE(input->drag(screen.frameX(kLength / 2), y, screen.frameX(kLength / 2 + kMovedTo), y, 10));
  ASSERT_TRUE(objectStartsAt(kMovedTo)) << "the object did not move";
  step("moved");
  ASSERT_NE(kvtest::readFile(file).find(frameKey(0)), std::string::npos) << "the edit is not unsaved";

  // The display goes away under the running editor, while it plays (the render workers, the player and the
  // sound at work).
  ASSERT_TRUE(input->key("space"));
  std::this_thread::sleep_for(500ms);
  server->kill();
  const std::optional<int> status = waitEditorExit(60s);
  ASSERT_TRUE(status) << "the editor did not end without its display";
  EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
  EXPECT_NE(logText().find("the connection to the display was lost"), std::string::npos) << logText();

  const std::vector<std::string> backups = exceptionBackups();
  ASSERT_EQ(backups.size(), 1u) << "no backup of the unsaved edit";
  EXPECT_NE(kvtest::readFile(backups[0]).find(frameKey(kMovedTo)), std::string::npos) << kvtest::readFile(backups[0]);

  // The backup opens as a project holding the edit, on a display of its own.
  server = std::make_unique<kvtest::XServer>(outputFile("xvfb-2.log"));
  ASSERT_FALSE(server->display().empty()) << server->error();
  input = std::make_unique<kvtest::XInput>(server->display());
  ASSERT_TRUE(startEditor({backups[0]}));
  EXPECT_TRUE(objectStartsAt(kMovedTo)) << "the backup does not show the moved object";
  step("backup-opened");

  // Without unsaved edits the editor ends the same way and writes no backup.
  server->kill();
  const std::optional<int> again = waitEditorExit(60s);
  ASSERT_TRUE(again) << "the editor did not end without its display";
  EXPECT_TRUE(WIFEXITED(*again) && WEXITSTATUS(*again) == 1) << "wait status " << *again;
  EXPECT_EQ(exceptionBackups().size(), 1u);
  EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
