#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "component/editor/menu/MainMenuTest.h"
#include "edit/EditCommand.h"
#include "edit/ModelSnapshot.h"
#include "edit/Object.h"
#include "platform/qt/FileDialog.h"
#include "plugin/output/OutputService.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "system/ErrorReport.h"
#include "system/File.h"
#include "system/Text.h"
#include "window/MessageBoxes.h"

namespace {

using Platform::DialogInput;
constexpr int kFile = 0;
constexpr wchar_t kFigure[] = L"図形";

// The main window's close requests are counted and answered as the program would, but the window stays.
class FileMenuTest : public kvtest::MainMenuFixture {
 protected:
  void SetUp() override {
    MainMenuFixture::SetUp();
    Dialog::installErrorReport();  // errors are shown in boxes, as the program shows them
    decide_ = windows().confirmClose;
    windows().confirmClose = [this] {
      closeAnswers.push_back(decide_ && decide_());
      return false;
    };
  }
  void TearDown() override {
    System::ErrorReport::install(nullptr, nullptr);
    MainMenuFixture::TearDown();
  }
  // Answers the next file dialog with a path (or cancels it).
  static void answerFileDialog(const std::wstring& path, int* shown = nullptr, int timeoutMs = 5000) {
    DialogInput::whenFileDialogShown(
        [path, shown](Platform::FileDialog& dialog) {
          if (shown) ++*shown;
          if (path.empty()) {
            dialog.reject();
          } else {
            dialog.selectFile(path);
            dialog.accept();
          }
        },
        timeoutMs);
  }
  // Chooses an entry of a list sub-menu by its place (its caption is a path, which an item path cannot hold).
  static void chooseListed(const std::wstring& subMenu, int index) {
    Platform::NativeMenu& top = *windows().topMenu(kFile).menu;
    Platform::NativeMenu* list = nullptr;
    for (int i = 0; i < top.itemCount() && !list; ++i) {
      Platform::NativeMenu::Item item;
      if (top.item(i, item) && item.text == subMenu) list = item.subMenu;
    }
    ASSERT_NE(list, nullptr);
    Platform::NativeMenu::Item entry;
    ASSERT_TRUE(list->item(index, entry));
    Platform::WindowMessage message;
    message.type = Platform::WindowMessage::Type::Command;
    message.key = entry.id;
    windows().windowProc(message);
  }
  static std::string bytes(const std::wstring& path) { return kvtest::readFile(System::wideToUtf8(path)); }
  // A visible change of the project, as one undo step.
  static void change(int32_t layer) { Edit::EditCommand::createObject(kFigure, layer, 0); }

  std::vector<bool> closeAnswers;

 private:
  std::function<bool()> decide_;
};

// New, save (asking for a name the first time), save as, open: the file opened again holds what was saved, and
// saving it again writes the same bytes. Both files join the recent list, newest first.
TEST_F(FileMenuTest, NewSaveSaveAsAndOpenGoRoundTrip) {
  DialogInput::whenShown([](Platform::DialogWindow& window) {
    controlsOf(window)[0]->setText(L"640");
    ok(window);
  });
  choose(kFile, L"プロジェクトを新規作成");
  EXPECT_EQ(scene().videoWidth, 640);
  change(0);
  change(2);
  const std::string saved = kvtest::snapshot(scene(), false);

  const std::wstring a = appData(L"a.kvp2"), b = appData(L"b.kvp2");
  answerFileDialog(a);
  input->keyDown('S', L"", Platform::WindowInput::Control);  // a project without a name: saved as
  input->keyUp('S', Platform::WindowInput::Control);
  ASSERT_TRUE(System::File::exists(a));
  EXPECT_EQ(edit().project.path, a);
  EXPECT_FALSE(edit().getUndoService().modified);
  const std::string fileA = bytes(a);

  change(3);
  answerFileDialog(b);
  choose(kFile, L"プロジェクトを別名で保存");
  EXPECT_EQ(edit().project.path, b);

  answerFileDialog(a);
  choose(kFile, L"プロジェクトを開く");  // nothing modified: no question
  EXPECT_EQ(edit().project.path, a);
  EXPECT_EQ(kvtest::snapshot(scene(), false), saved);
  EXPECT_EQ(scene().videoWidth, 640);
  choose(kFile, L"プロジェクトを保存");
  EXPECT_EQ(bytes(a), fileA);
  EXPECT_TRUE(boxes().empty());
  const Lines lines = open(kFile);
  const auto listed = [&](const std::wstring& entry) {
    return std::find(lines.begin(), lines.end(), "  " + System::wideToUtf8(entry)) != lines.end();
  };
  EXPECT_TRUE(listed(L"&1 " + a));
  EXPECT_TRUE(listed(L"&2 " + b));
}

// Opening a modified project asks once, before the dialog: Cancel keeps it without showing the dialog.
TEST_F(FileMenuTest, OpeningAModifiedProjectAsksOnceBeforeTheDialog) {
  const std::wstring a = appData(L"a.kvp2");
  ASSERT_TRUE(edit().saveProject(a, true));
  change(0);
  int shown = 0;
  prompt.answers = {Platform::ModalPrompt::AnswerCancel};
  answerFileDialog(L"", &shown, 300);
  choose(kFile, L"プロジェクトを開く");
  runLoop(400);  // the dialog script's wait runs out
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(boxes(), std::vector<std::wstring>{L"現在の編集データは破棄されますがよろしいですか？"});
  EXPECT_EQ(scene().getSceneLayer(0).objects.size(), 1u);

  answerFileDialog(a, &shown);
  choose(kFile, L"プロジェクトを開く");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(boxes(), std::vector<std::wstring>{L"現在の編集データは破棄されますがよろしいですか？"});
  EXPECT_TRUE(scene().getSceneLayer(0).objects.empty());
}

// What cannot be opened is said, and the open project stays as it was; a recent project that is gone leaves the
// list. Unknown effects of a newer file are said, and the rest of it opens.
TEST_F(FileMenuTest, FilesThatCannotBeOpenedLeaveTheOpenProjectAsItWas) {
  change(0);
  const std::string before = kvtest::snapshot(scene());
  const std::wstring broken = appData(L"broken.kvp2"), gone = appData(L"gone.kvp2"), kept = appData(L"kept.kvp2");
  kvtest::writeFile(System::wideToUtf8(broken), "[project]\r\nfile=x\r\n[scene.0]\r\nvideo.width=oops\r\n");
  ASSERT_TRUE(edit().saveProject(kept, true));
  edit().projectHistory->files = {gone, kept};
  edit().getUndoService().modified = false;

  // A damaged project, and a file that is no project at all (random bytes): the path stays, so a save never
  // reaches the file.
  const std::wstring noise = appData(L"noise.kvp2");
  kvtest::writeFile(System::wideToUtf8(noise), kvtest::randomBytes(2048));
  const std::wstring openPath = edit().project.path;
  for (const std::wstring& file : {broken, noise}) {
    answerFileDialog(file);
    choose(kFile, L"プロジェクトを開く");
    runLoop(50);  // the failure is posted
    EXPECT_EQ(boxes(), std::vector<std::wstring>{L"プロジェクトの読み込みに失敗しました"});
    EXPECT_EQ(kvtest::snapshot(scene()), before);
    EXPECT_EQ(edit().project.path, openPath);
  }

  open(kFile);  // the list is filled as the menu opens
  chooseListed(L"最近使ったプロジェクト", 0);
  EXPECT_EQ(boxes(), std::vector<std::wstring>{L"指定のファイルが存在しません"});
  EXPECT_EQ(kvtest::snapshot(scene()), before);
  EXPECT_EQ(edit().projectHistory->getFileList(), std::vector<std::wstring>{kept});

  // A file of a later version: an object of an effect this program does not know.
  const std::wstring newer = appData(L"newer.kvp2");
  std::string text = bytes(kept);
  text += "[1]\r\nlayer=4\r\nframe=0,9\r\n[1.0]\r\neffect.name=未来の効果\r\n";
  kvtest::writeFile(System::wideToUtf8(newer), text);
  answerFileDialog(newer);
  choose(kFile, L"プロジェクトを開く");
  runLoop(50);
  EXPECT_EQ(boxes(), std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"});
  EXPECT_EQ(edit().project.path, newer);
  EXPECT_EQ(scene().getSceneLayer(0).objects.size(), 1u);
}

// A backup folder that cannot be listed gives an empty list, and nothing else happens.
TEST_F(FileMenuTest, AnUnreadableBackupFolderListsNothing) {
  const std::wstring folder = System::FileName::getExpandedPath(L"%Backup%");
  System::File::removeFile(folder);
  kvtest::writeFile(System::wideToUtf8(folder), "not a folder");
  edit().backupHistory->load();
  const Lines lines = open(kFile);
  const auto sub = std::find(lines.begin(), lines.end(), "バックアップしたプロジェクト >");
  ASSERT_NE(sub, lines.end());
  EXPECT_EQ(*(sub + 1), "-");
  EXPECT_TRUE(boxes().empty());
}

// Save and exit closes only after the project was saved: a failed save shows why and keeps the editor, as does
// a cancelled name. Exit asks before a modified project is discarded.
TEST_F(FileMenuTest, LeavingNeverLosesAModifiedProject) {
  change(0);
  edit().project.path = appData(L"missing/folder/x.kvp2");
  choose(kFile, L"プロジェクトを保存して終了");
  runLoop(50);
  EXPECT_TRUE(closeAnswers.empty());
  EXPECT_EQ(boxes(), std::vector<std::wstring>{L"プロジェクトの保存に失敗しました"});
  EXPECT_TRUE(edit().getUndoService().modified);

  edit().project.path.clear();
  answerFileDialog(L"");
  choose(kFile, L"プロジェクトを保存して終了");
  runLoop(50);
  EXPECT_TRUE(closeAnswers.empty());

  edit().project.path = appData(L"saved.kvp2");
  choose(kFile, L"プロジェクトを保存して終了");
  runLoop(50);
  EXPECT_EQ(closeAnswers, std::vector<bool>{true});
  EXPECT_TRUE(boxes().empty());  // saved: the close asks nothing

  change(1);
  prompt.answers = {Platform::ModalPrompt::AnswerCancel};
  choose(kFile, L"終了");
  runLoop(50);
  EXPECT_EQ(closeAnswers, (std::vector<bool>{true, false}));
  EXPECT_EQ(boxes(), std::vector<std::wstring>{L"現在の編集データは破棄されますがよろしいですか？"});
}

// With the output service made before the menus, as the program makes it.
class FileExportTest : public FileMenuTest {
 protected:
  void beforeMenus() override { System::Service<Plugin::OutputService>::acquire(); }
  void TearDown() override {
    System::Service<Plugin::OutputService>::release();
    FileMenuTest::TearDown();
  }
};

// The writers are listed as keyboard commands; the AVI writer chosen from the menu asks for the file and writes
// every frame of the scene.
TEST_F(FileExportTest, TheAviWriterFromTheMenuWritesEveryFrame) {
  EXPECT_TRUE(std::any_of(shortcuts().entries.begin(), shortcuts().entries.end(),
                          [](const auto& entry) { return entry.name == L"ファイル:AVIファイル出力"; }));
  scene().videoWidth = 64;
  scene().videoHeight = 36;
  Edit::EditCommand::createObject(kFigure, 0, 0);
  scene().relayout();
  const int32_t frames = scene().length + 1;  // the length is the last frame
  ASSERT_GT(frames, 1);
  const std::wstring path = appData(L"menu.avi");
  answerFileDialog(path);
  choose(kFile, L"ファイル出力/AVIファイル出力");
  Plugin::OutputService& output = *Plugin::OutputService::instance();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (output.isRunning() && std::chrono::steady_clock::now() < end) runLoop(5);
  ASSERT_EQ(output.lastOutcome(), Plugin::OutputService::Outcome::Completed);
  // The tool decodes every frame as it was stored, none repeated or dropped.
  const std::string raw = System::wideToUtf8(appData(L"frames.raw"));
  ASSERT_TRUE(kvtest::ffmpeg({"-i", System::wideToUtf8(path), "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt",
                              "rgb24", raw}));
  EXPECT_EQ(kvtest::readFile(raw).size(), static_cast<size_t>(frames) * 64 * 36 * 3);
}

}  // namespace
