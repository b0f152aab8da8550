/*
 * Tests the edit service's project flows: command-line parsing, start-up with and without a resume
 * file, opening, saving and save-as, the exception backup, creating a project, clamping the
 * current frame and the mouse rules of selection. The fixture records every current-scene
 * announcement and clears the hooks before and after each test, so a test answers only the dialogs
 * it installs; error boxes posted by the service are collected by the queue loop and checked with
 * drain. Failed opens and saves are checked to leave the open project, its undo steps, its
 * modified flag and its path as they were.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EditTestSupport.h"
#include "QueueLoop.h"
#include "edit/EditHooks.h"
#include "support/TestEnv.h"
#include "system/FileName.h"
#include "system/Text.h"

namespace {

using kvtest::EditTest;
namespace names = kvtest::names;

class FlowTest : public EditTest {
 public:
  FlowTest() {
    // Each announced scene id is kept so the tests can compare the whole sequence.
    events().currentSceneListeners.push_back([this](int id) { announced.push_back(id); });
    Edit::EditHooks::get() = {};
  }
  ~FlowTest() override { Edit::EditHooks::get() = {}; }

  std::wstring path(const std::string& name) { return System::utf8ToWide(dir.file(name)); }
  // A saved project of one image on layer 2; the edit service is left with a fresh project.
  std::wstring savedProject(const std::string& name) {
    add(names::kImage, 2, 0, 10);
    edit().project.save(path(name));
    edit().clearProject();
    // Cleared so a test counts only the announcements after its own setup.
    announced.clear();
    return path(name);
  }

  kvtest::QueueLoop loop;
  kvtest::TempDir dir;
  std::vector<int> announced;
};

TEST_F(FlowTest, TheCommandLineNamesTheLastProjectArgument) {
  using Edit::EditService;
  // Option-like arguments and c.txt are skipped, the extension matches without regard to case, and
  // of the two project names the last one wins.
  EXPECT_EQ(EditService::processCommandLine({L"korvane2", L"-x", L"/a/a.kvp2", L"--y", L"/b/b.KVP2", L"c.txt"}),
            L"/b/b.KVP2");
  // The name is returned as given, with no expansion of the %...% part.
  EXPECT_EQ(EditService::processCommandLine({L"korvane2", L"%AppData%/x.kvp2"}), L"%AppData%/x.kvp2");
  EXPECT_EQ(EditService::processCommandLine({L"korvane2.kvp2"}), L"");  // the program itself never counts
  EXPECT_EQ(edit().processCommandLine(), L"");                          // this test program's own arguments
}

TEST_F(FlowTest, StartUpOpensTheResumeFileOnlyWhenAskedAndPresent) {
  edit().startUp();  // resume off: the display scene is announced
  EXPECT_EQ(announced, std::vector<int>{0});
  announced.clear();
  edit().editResume = 1;
  edit().startUp();  // resume on, no file: nothing at all
  EXPECT_TRUE(announced.empty());
  // The shut-down step writes the resume file; the next start opens it and keeps the path stored in it.
  add(names::kImage, 1, 0, 10);
  // A path unlike the resume file's own, so the check below shows that the path stored in the file
  // is kept.
  edit().project.path = L"/elsewhere/show.kvp2";
  edit().shutDown();
  ASSERT_TRUE(System::File::exists(Edit::EditService::getResumePath()));
  edit().clearProject();
  announced.clear();
  edit().startUp();
  EXPECT_EQ(announced, (std::vector<int>{0, 0}));  // cleared, then the loaded scene
  EXPECT_EQ(scene().getSceneLayer(1).objects.size(), 1u);
  EXPECT_EQ(edit().project.path, L"/elsewhere/show.kvp2");
  // Removed so the next test's start-up finds no resume file.
  System::File::removeFile(Edit::EditService::getResumePath());
}

TEST_F(FlowTest, OpeningTakesThePathAndListsItOnce) {
  const std::wstring file = savedProject("open.kvp2");
  EXPECT_TRUE(edit().loadProject(file, false, true));
  EXPECT_TRUE(edit().loadProject(file, false, true));
  EXPECT_EQ(edit().project.path, file);
  EXPECT_EQ(edit().projectHistory->getFileList(), std::vector<std::wstring>{file});
  EXPECT_EQ(announced, (std::vector<int>{0, 0, 0, 0}));  // each load clears, then shows its scene
  EXPECT_EQ(scene().getSceneLayer(2).objects.size(), 1u);
  // A freshly loaded project counts as unmodified.
  EXPECT_FALSE(undo().modified);
}

TEST_F(FlowTest, AMissingFileIsReportedAndChangesNothing) {
  auto object = add(names::kImage, 0, 0, 10);
  EXPECT_FALSE(edit().loadProject(path("missing.kvp2"), false, true));
  // Exactly one error box is posted, and the object placed before the load is still in front.
  EXPECT_EQ(loop.drain(), std::vector<std::wstring>{L"指定のファイルが存在しません"});
  EXPECT_EQ(scene().getSceneLayer(0).objects.front(), object);
}

TEST_F(FlowTest, OpeningAskedAboutAModifiedProjectStopsOnCancel) {
  const std::wstring file = savedProject("ask.kvp2");
  auto object = add(names::kImage, 0, 0, 10);
  ASSERT_TRUE(undo().modified);
  std::vector<std::wstring> questions;
  // Records each question and answers cancel.
  Edit::EditHooks::get().askOkCancel = [&](const std::wstring& text) {
    questions.push_back(text);
    return false;
  };
  EXPECT_FALSE(edit().loadProject(file, true, true));
  EXPECT_EQ(questions, std::vector<std::wstring>{L"現在の編集データは破棄されますがよろしいですか？"});
  EXPECT_EQ(scene().getSceneLayer(0).objects.front(), object);
  Edit::EditHooks::get().askOkCancel = {};  // no box to answer: nothing is discarded either
  EXPECT_FALSE(edit().confirmDiscard());
}

TEST_F(FlowTest, AFailedOpenLeavesTheOpenProjectAsItWasAndNeverWritesOverTheFile) {
  const std::wstring file = path("broken.kvp2");
  // The file names another path inside it; the checks below show that this path is never taken.
  const std::string broken = "[project]\r\nfile=/somewhere/else.kvp2\r\n[scene.0]\r\nvideo.width=1\r\n";
  kvtest::writeFile(dir.file("broken.kvp2"), broken);
  auto object = add(names::kImage, 0, 0, 10);
  edit().clipboard.setObjects({object});
  const int32_t steps = scene().undoHistory.getStepCount();
  ASSERT_TRUE(undo().modified);
  // Held to check that the very same scene object is still current after the failed load.
  const std::shared_ptr<Edit::Scene> open = edit().currentScene;
  EXPECT_FALSE(edit().loadProject(file, false, true));
  EXPECT_EQ(loop.drain(), std::vector<std::wstring>{L"プロジェクトの読み込みに失敗しました"});
  EXPECT_EQ(edit().currentScene, open);
  EXPECT_EQ(scene().getSceneLayer(0).objects.front(), object);
  EXPECT_EQ(scene().undoHistory.getStepCount(), steps);
  EXPECT_TRUE(undo().modified);
  EXPECT_EQ(edit().clipboard.objects.size(), 1u);
  // The path stays empty, so a later save cannot go to the broken file.
  EXPECT_EQ(edit().project.path, L"");
  EXPECT_TRUE(edit().projectHistory->getFileList().empty());
  EXPECT_EQ(announced.back(), 0);
  // Save goes to the save-as dialog (cancelled here), never to the file that failed to open.
  EXPECT_FALSE(edit().saveProjectOverwrite());
  EXPECT_EQ(kvtest::readFile(dir.file("broken.kvp2")), broken);
}

// File > open, a drop and the command line all read through the open flow: a file that is no project is refused
// there, the open project stays, and the file keeps its bytes through a later save.
TEST_F(FlowTest, AFileThatIsNoProjectNeverReplacesTheOpenProject) {
  // Always answers OK, so the drop way, which asks first, reaches the load itself.
  Edit::EditHooks::get().askOkCancel = [](const std::wstring&) { return true; };
  const std::wstring saved = savedProject("saved.kvp2");
  const std::string original = kvtest::readFile(System::wideToUtf8(saved));
  const struct {
    std::string name;
    std::string bytes;
  } files[] = {{"empty.kvp2", ""}, {"noise.kvp2", kvtest::randomBytes(4096)}, {"other.kvp2", "[Message]\r\na=b\r\n"}};
  const std::vector<std::pair<const char*, std::function<bool(const std::wstring&)>>> ways = {
      {"open", [this](const std::wstring& file) { return edit().loadProject(file, false, true); }},
      {"drop", [this](const std::wstring& file) { return edit().loadProject(file, true, true); }},
      {"command line", [this](const std::wstring& file) {
         edit().startUp(file);
         return edit().project.path == file;
       }}};
  for (const auto& [way, open] : ways) {
    for (const auto& file : files) {
      SCOPED_TRACE(std::string(way) + " " + file.name);
      // The saved project is restored before each round because the save at the end of the round
      // writes over it.
      kvtest::writeFile(System::wideToUtf8(saved), original);
      ASSERT_TRUE(edit().loadProject(saved, false, true));
      // The extra object makes the project modified and lets layer 0's count show that the open
      // project stayed.
      add(names::kImage, 0, 0, 10);
      kvtest::writeFile(dir.file(file.name), file.bytes);
      EXPECT_FALSE(open(path(file.name)));
      EXPECT_EQ(loop.drain(), std::vector<std::wstring>{L"プロジェクトの読み込みに失敗しました"});
      EXPECT_EQ(edit().project.path, saved);
      EXPECT_EQ(scene().getSceneLayer(0).objects.size(), 1u);
      EXPECT_EQ(scene().getSceneLayer(2).objects.size(), 1u);
      EXPECT_TRUE(undo().modified);
      EXPECT_TRUE(edit().saveProjectOverwrite());
      // The save went to the open project's path, leaving the refused file's bytes as they were.
      EXPECT_EQ(kvtest::readFile(dir.file(file.name)), file.bytes);
    }
  }
  // An empty project as the program writes it opens every way.
  edit().clearProject();
  // Saved from a cleared project, so this file holds no objects.
  edit().project.save(path("empty-saved.kvp2"));
  add(names::kImage, 0, 0, 10);
  for (const auto& [way, open] : ways) {
    EXPECT_TRUE(open(path("empty-saved.kvp2"))) << way;
    EXPECT_TRUE(scene().getSceneLayer(0).objects.empty()) << way;
  }
  // None of the successful opens posted a box.
  EXPECT_TRUE(loop.drain().empty());
}

TEST_F(FlowTest, SavingReportsFailureAndKeepsTheModifiedFlag) {
  add(names::kImage, 0, 0, 10);
  const std::wstring file = path("save.kvp2");
  EXPECT_TRUE(edit().saveProject(file, false));
  EXPECT_FALSE(undo().modified);
  const std::string before = kvtest::readFile(dir.file("save.kvp2"));
  add(names::kFragile, 1, 0, 10);
  // With this flag set the save fails, as the checks below show.
  kvtest::Fragile::failing = true;
  EXPECT_FALSE(edit().saveProject(file, false));
  kvtest::Fragile::failing = false;
  EXPECT_TRUE(undo().modified);
  EXPECT_EQ(loop.drain(), std::vector<std::wstring>{L"プロジェクトの保存に失敗しました"});
  // The failed save left the file with the bytes of the first save.
  EXPECT_EQ(kvtest::readFile(dir.file("save.kvp2")), before);
}

TEST_F(FlowTest, SaveAsChangesThePathInsideASection) {
  std::wstring chosen;
  // Stands in for the dialog: writes the chosen path and reports OK.
  Edit::EditHooks::get().showProjectSaveDialog = [&](std::wstring& path) {
    path = chosen;
    return true;
  };
  chosen = path("as.kvp2");
  EXPECT_TRUE(edit().saveProjectAs());
  EXPECT_EQ(edit().project.path, chosen);
  // Saving under a new path announces the scene once; saving again under the same path announces
  // nothing.
  EXPECT_EQ(announced, std::vector<int>{0});
  EXPECT_TRUE(System::File::exists(chosen));
  announced.clear();
  EXPECT_TRUE(edit().saveProjectAs());  // the same path: just the save
  EXPECT_TRUE(announced.empty());
  EXPECT_TRUE(edit().saveProjectOverwrite());
  // Two save-as calls and one overwrite to the same path list it only once.
  EXPECT_EQ(edit().projectHistory->getFileList(), std::vector<std::wstring>{chosen});
}

TEST_F(FlowTest, AnExceptionBackupReplacesTheResumeFileOnlyWhenItWasWritten) {
  const std::wstring resume = Edit::EditService::getResumePath();
  const auto backups = [] { return System::FileName::findFiles(L"%Backup%/ExceptionBackup_*.kvp2"); };
  // Old backups are removed first so the counts below see only this test's.
  for (const auto& file : backups()) System::File::removeFile(file.path);
  edit().editResume = 1;
  add(names::kImage, 0, 0, 10);
  kvtest::writeFile(System::wideToUtf8(resume), "resume");
  std::vector<std::wstring> boxes;
  Edit::EditHooks::get().showApplicationException = [&](const std::wstring& text) { boxes.push_back(text); };

  add(names::kFragile, 1, 0, 10);
  kvtest::Fragile::failing = true;
  // The first exception comes while saving fails, so no backup is written.
  edit().applicationException(std::runtime_error("boom"));
  kvtest::Fragile::failing = false;
  EXPECT_EQ(boxes, std::vector<std::wstring>{L"boom\n\nプロジェクトをバックアップしてアプリケーションを終了します"});
  EXPECT_TRUE(backups().empty());
  EXPECT_EQ(kvtest::readFile(System::wideToUtf8(resume)), "resume");  // the backup failed: the resume file stays

  // This time the backup is written, and the resume file is then removed.
  edit().applicationException(std::runtime_error("boom"));
  ASSERT_EQ(backups().size(), 1u);
  EXPECT_FALSE(System::File::exists(resume));
  edit().shutDown();  // after an exception no resume file is written
  EXPECT_FALSE(System::File::exists(resume));
  for (const auto& file : backups()) System::File::removeFile(file.path);
}

TEST_F(FlowTest, CreatingAProjectTakesTheDialogsFormat) {
  add(names::kImage, 0, 0, 10);
  Edit::EditHooks::get().askOkCancel = [](const std::wstring&) { return true; };
  std::wstring title;
  // Checks the defaults the service offers and fills in the settings as a user would.
  Edit::EditHooks::get().showSceneDialog = [&](const std::wstring& text, Edit::SceneSettings& values, bool named) {
    title = text;
    EXPECT_FALSE(named);
    EXPECT_EQ(values.audioRate, 44100);
    values.width = 1280;
    values.height = 720;
    values.rate = 60000;
    values.scale = 1001;
    return true;
  };
  EXPECT_TRUE(edit().createProject());
  EXPECT_EQ(title, L"プロジェクトを作成");
  EXPECT_TRUE(scene().getSceneLayer(0).objects.empty());
  EXPECT_EQ(scene().videoWidth, 1280);
  EXPECT_EQ(scene().videoRate, 60000);
  EXPECT_EQ(scene().audioRate, 44100);
  // A newly created project counts as unmodified.
  EXPECT_FALSE(undo().modified);
}

TEST_F(FlowTest, TheCursorIsClampedToTheScene) {
  add(names::kImage, 0, 0, 300);
  std::vector<int> frames;
  events().currentFrameListeners.push_back([&](int frame) { frames.push_back(frame); });
  edit().setCurrentFrame(-5);
  edit().setCurrentFrame(1000);
  edit().setCurrentFrame(1000);
  // -5 is clamped to 0 and 1000 to 300, the end of the only object; the second 1000 is reported
  // again although the frame did not change.
  EXPECT_EQ(frames, (std::vector<int>{0, 300, 300}));
}

TEST_F(FlowTest, ClicksSelectAndClearTheSelectionWithTheMouseRules) {
  auto a = add(names::kImage, 0, 0, 10);
  auto b = add(names::kImage, 1, 0, 10);
  int notified = 0;
  events().selectObjectListeners.push_back([&] { ++notified; });
  uint32_t receiver = 0;
  bool ctrl = false;
  Edit::EditHooks& hooks = Edit::EditHooks::get();
  hooks.isCtrlDown = [&] { return ctrl; };
  hooks.getReleaseReceiverCode = [&] { return receiver; };
  // Stores the release code so the test can read what a click asked for.
  hooks.setReleaseReceiver = [&](Window::WindowMouse*, uint32_t code) { receiver = code; };
  hooks.hasMouseCapture = [] { return false; };

  ctrl = true;
  edit().clickClearSelectObject(nullptr);  // empty selection: nothing, even with Ctrl
  EXPECT_EQ(receiver, 0u);
  edit().clickSelectObject(nullptr, a, false);
  // A Ctrl click sets the receiver to wait for Ctrl's release.
  EXPECT_EQ(receiver, Edit::EditService::kReleaseCtrl);
  // The object is already selected, so adding it again reports false and notifies no one.
  EXPECT_FALSE(edit().addSelectObject(a, true));
  EXPECT_EQ(notified, 1);
  edit().clickClearSelectObject(nullptr);  // Ctrl held with the receiver waiting for it: kept
  EXPECT_EQ(scene().selection.objects.size(), 1u);
  ctrl = false;
  edit().clickClearSelectObject(nullptr);
  EXPECT_TRUE(scene().selection.empty());
  EXPECT_EQ(notified, 2);
  // A locked layer keeps the object out, and the listeners still hear of the click.
  scene().getSceneLayer(1).layer->lock = 1;
  // The call reports true although the locked layer keeps the object out of the selection.
  EXPECT_TRUE(edit().addSelectObject(b, true));
  EXPECT_TRUE(scene().selection.empty());
  EXPECT_EQ(notified, 3);
}

}  // namespace
