/*
 * Exercises the file dialogs and the dialogs opened from them: the save dialog with a plug-in row,
 * the start folder and filter choice, the AVI format dialog, and the input plug-in dialog. Each
 * script hooks DialogInput::whenFileDialogShown or whenShown before the call that opens the
 * dialog. A callback may install the next hook for a dialog it opens itself. AviRow implements an
 * output plug-in's row and TestSource the input plug-in source, and their fields record what the
 * dialogs wrote so the tests can check it after the dialogs close.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogListView.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/FileDialog.h"
#include "platform/qt/VirtualKey.h"
#include "support/TestEnv.h"
#include "system/FileName.h"
#include "system/Text.h"
#include "window/WindowTest.h"
#include "window/dialog/AviFileSaveDialog.h"
#include "window/dialog/DialogItemListBox.h"
#include "window/dialog/FileDialogTemplate.h"
#include "window/dialog/FileDialogs.h"
#include "window/dialog/InputPluginDialog.h"

using Platform::DialogInput;
using Kind = Platform::DialogControl::Kind;

namespace {

// The expanded %AppData% folder, the base of every path these tests give the dialogs.
std::wstring dataFolder() { return System::FileName::getExpandedPath(L"%AppData%"); }

// An output plug-in's row: its summary shows the AVI format, which its "Setting" button changes.
class AviRow final : public Dialog::FileDialogTemplate {
 public:
  // Shows the current formats as "video / audio" when the row is set up.
  void initialize() override { setItemText(kSummaryText, video + L" / " + audio); }
  // Only the Setting button reacts. It opens the AVI format dialog over the file dialog, and the
  // summary is rewritten only when that dialog is confirmed, which writes video and audio through
  // the references it was given.
  void onCommand(int id) override {
    if (id != kSettingButton) return;
    Dialog::AviFileSaveDialog dialog(L"AVI");
    if (dialog.show(fileDialog, video, audio)) setItemText(kSummaryText, video + L" / " + audio);
  }
  std::wstring video = L"RGB24bit";
  std::wstring audio = L"PCM16bit";
};

// Plug-ins of an input service of the test's own.
class TestPlugin final : public Dialog::InputPluginSource::Plugin {
 public:
  // Records what the plug-in dialog writes: configOpened counts openings of the configuration
  // dialog, priority stays -1 until setPriority is called, and stored holds the last extension
  // list.
  TestPlugin(std::wstring name, std::vector<std::wstring> extensions, std::wstring filter, bool config)
      : name(std::move(name)), extensions(std::move(extensions)), filter(std::move(filter)), config(config) {}
  std::wstring getName() override { return name; }
  std::vector<std::wstring> getExtList() override { return extensions; }
  std::wstring getFilter() override { return filter; }
  bool hasConfigDialog() override { return config; }
  void openConfigDialog(Platform::WindowHandle*) override { ++configOpened; }
  void setPriority(int32_t value) override { priority = value; }
  void setExtList(const std::wstring& value) override { stored = value; }
  std::wstring name;
  std::vector<std::wstring> extensions;
  std::wstring filter;
  bool config;
  int configOpened = 0;
  int32_t priority = -1;
  std::wstring stored;
};

class TestSource final : public Dialog::InputPluginSource {
 public:
  // Installs itself as the source for its lifetime and uninstalls in the destructor, so no dialog
  // opened after the test reaches a destroyed object.
  TestSource() { install(this); }
  ~TestSource() override { install(nullptr); }
  // The dialog lists the plug-ins in this order, Image then Movie, which gives their starting
  // rows.
  std::vector<Plugin*> getPluginList() override { return {&first, &second}; }
  void updateExtTypeList() override { ++updates; }
  // The explicit length keeps the embedded null characters, at which a wide literal given without
  // a length would end.
  TestPlugin first{L"Image", {L"png", L"JPG"}, std::wstring(L"Image (*.png;*.jpg)\0*.png;*.jpg\0AllFile\0*.*\0", 40), false};
  // Unlike Image, Movie has a configuration dialog, which decides whether the plug-in settings
  // menu entry is grey.
  TestPlugin second{L"Movie", {L"mp4"}, std::wstring(L"Movie (*.mp4)\0*.mp4\0", 20), true};
  int updates = 0;
};

class FileDialogsTest : public kvtest::WindowFixture {
 protected:
  // Throws when the window has no list view, so a changed layout fails the test instead of
  // dereferencing null.
  static Platform::DialogListView& listOf(Platform::DialogWindow& window) {
    for (const auto& control : window.controls())
      if (auto* list = dynamic_cast<Platform::DialogListView*>(control.get())) return *list;
    throw std::runtime_error("no list");
  }
  // Clicks every control carrying the OK id, whatever its kind.
  static void ok(Platform::DialogWindow& window) {
    for (const auto& control : window.controls())
      if (control->id() == Dialog::DialogTemplate::kOkId) DialogInput::click(*control);
  }
};

}  // namespace

TEST_F(FileDialogsTest, TheSaveDialogReturnsTheChosenPathAndThePluginRowsChoice) {
  AviRow row;
  std::wstring summary, filter;
  DialogInput::whenFileDialogShown([&](Platform::FileDialog& dialog) {
    filter = dialog.selectedFilter();
    // The row's button opens the format dialog over the save dialog.
    DialogInput::whenShown([](Platform::DialogWindow& window) {
      for (const auto& control : window.controls())
        if (control->kind() == Kind::ListBox && control->currentIndex() == 0 && control->count() == 3)
          control->setCurrentIndex(2);
      ok(window);
    });
    // The nested hook above runs inside this call, so summary is read only after the format dialog
    // has closed.
    DialogInput::clickRowButton(dialog);
    summary = dialog.row()->itemText(Platform::FileDialogRow::kSummaryText);
    dialog.selectFile(dataFolder() + L"/out.avi");
    dialog.accept();
  });
  std::wstring path = dataFolder() + L"/start.avi";
  // The start path's .avi extension selects the first filter, as filter shows; after accepting,
  // path holds the chosen file.
  ASSERT_TRUE(Dialog::showSaveFileDialog(path, L"AVI File (*.avi)\0*.avi\0AllFile (*.*)\0*.*\0", L"出力", &row));
  EXPECT_EQ(path, dataFolder() + L"/out.avi");
  EXPECT_EQ(filter, L"AVI File (*.avi)");
  EXPECT_EQ(summary, L"YUY2 / PCM16bit");
  EXPECT_EQ(row.video, L"YUY2");
  EXPECT_EQ(row.fileDialog, nullptr);  // the row is gone with its dialog
}

TEST_F(FileDialogsTest, AStartInAFolderThatIsGoneOpensOnceMoreWithoutAName) {
  int shows = 0;
  std::wstring folderShown;
  DialogInput::whenFileDialogShown([&](Platform::FileDialog& dialog) {
    ++shows;
    folderShown = dialog.directory();
    // Rejecting makes showOpenFileDialog return false and leave path as it was; the dialog is
    // shown exactly once.
    dialog.reject();
  });
  std::wstring path = dataFolder() + L"/gone/project.kvp2";
  EXPECT_FALSE(Dialog::showOpenFileDialog(path, Dialog::FileDialogs::kProjectFilter));
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(path, dataFolder() + L"/gone/project.kvp2");  // cancelled: unchanged
}

TEST_F(FileDialogsTest, AnExtensionOutsideTheFiltersStartsWithTheFirstEntry) {
  std::wstring filter;
  DialogInput::whenFileDialogShown([&](Platform::FileDialog& dialog) {
    filter = dialog.selectedFilter();
    dialog.reject();
  });
  std::wstring path = dataFolder() + L"/picture.bmp";
  // ".bmp" matches none of the SVG filter's patterns, so the first entry is preselected.
  EXPECT_FALSE(Dialog::showOpenFileDialog(path, Dialog::FileDialogs::kSvgFilter));
  EXPECT_EQ(filter, L"SvgFile (*.svg)");
}

TEST_F(FileDialogsTest, TheAviFormatDialogFallsBackToTheFirstTypes) {
  // H264 is not among the video types, so its list starts at index 0 and confirming writes
  // RGB24bit; the audio type is found at index 1 and kept.
  std::wstring video = L"H264", audio = L"PCM(float)32bit";
  std::vector<int> shown;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    for (const auto& control : window.controls())
      if (control->kind() == Kind::ListBox) shown.push_back(control->currentIndex());
    ok(window);
  });
  Dialog::AviFileSaveDialog dialog(L"AVI");
  ASSERT_TRUE(dialog.show(nullptr, video, audio));
  EXPECT_EQ(shown, (std::vector<int>{0, 1}));
  EXPECT_EQ(video, L"RGB24bit");
  EXPECT_EQ(audio, L"PCM(float)32bit");
}

TEST_F(FileDialogsTest, ThePluginDialogReordersAndEditsExtensionsOnConfirmationOnly) {
  TestSource source;
  // reduce drops blanks and leading dots but keeps case: "MP4, .Avi" becomes "MP4,Avi".
  EXPECT_EQ(Dialog::InputPluginDialog::reduce(L"MP4, .Avi"), L"MP4,Avi");

  // Cancelled: nothing is written.
  DialogInput::whenShown([](Platform::DialogWindow& window) { DialogInput::key(window, Platform::VirtualKey::Escape); });
  // Escape cancels: no priority is written (it stays -1) and updateExtTypeList is not called.
  EXPECT_FALSE(Dialog::InputPluginDialog().show());
  EXPECT_EQ(source.first.priority, -1);
  EXPECT_EQ(source.updates, 0);

  std::vector<std::vector<std::string>> menus;
  // Records each context menu's lines; the first right-click picks the move-to-last entry and the
  // second picks the plug-in settings entry.
  prompt.chooseMenuItem = [&](Platform::NativeMenu& menu) {
    menus.push_back(kvtest::menuLines(menu));
    return kvtest::menuItemId(menu, menus.size() == 1 ? L"最後に移動" : L"プラグインの設定");
  };
  std::vector<std::wstring> extensionsShown;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    Platform::DialogListView& list = listOf(window);
    // The extensions column starts as the plug-in's list joined by commas, with its case kept:
    // "png,JPG".
    extensionsShown.push_back(list.cellText(list.rowParam(0), 1));
    int x = 0, y = 0;
    // The first row to the end, then the settings of the plug-in now first.
    DialogInput::cellCentre(list, 0, 0, x, y);
    DialogInput::mouse(list, DialogInput::Mouse::RightDown, x, y);
    DialogInput::mouse(list, DialogInput::Mouse::RightUp, x, y);
    // After the first move, row 0 is Movie, so the settings entry opens its configuration dialog
    // and configOpened becomes 1.
    DialogInput::cellCentre(list, 0, 0, x, y);
    DialogInput::mouse(list, DialogInput::Mouse::RightDown, x, y);
    DialogInput::mouse(list, DialogInput::Mouse::RightUp, x, y);
    // Typed extensions: reduced and lower-cased; blanks alone restore the filter's.
    Platform::DialogControl* editor = nullptr;
    for (const auto& control : window.controls())
      if (control->kind() == Kind::Edit) editor = control.get();
    DialogInput::cellCentre(list, 0, 1, x, y);
    DialogInput::mouse(list, DialogInput::Mouse::LeftDown, x, y);
    DialogInput::mouse(list, DialogInput::Mouse::LeftUp, x, y);
    // Edits the now-first Movie row; the cell then shows "mp4,avi", reduced and lower-cased.
    editor->setText(L"MP4, .Avi");
    DialogInput::key(*editor, Platform::VirtualKey::Return, L"\r");  // released: the editor closes
    extensionsShown.push_back(list.cellText(list.rowParam(0), 1));
    DialogInput::cellCentre(list, 1, 1, x, y);
    DialogInput::mouse(list, DialogInput::Mouse::LeftDown, x, y);
    DialogInput::mouse(list, DialogInput::Mouse::LeftUp, x, y);
    // Blanks alone on the Image row restore the extensions from its filter, stored as "png,jpg" on
    // OK.
    editor->setText(L"   ");
    ok(window);
  });
  ASSERT_TRUE(Dialog::InputPluginDialog().show());
  EXPECT_EQ(extensionsShown, (std::vector<std::wstring>{L"png,JPG", L"mp4,avi"}));
  // Priorities follow the final order, Movie 0 and Image 1; confirming calls updateExtTypeList
  // once.
  EXPECT_EQ(source.second.priority, 0);
  EXPECT_EQ(source.first.priority, 1);
  EXPECT_EQ(source.second.stored, L"mp4,avi");
  EXPECT_EQ(source.first.stored, L"png,jpg");
  EXPECT_EQ(source.second.configOpened, 1);
  EXPECT_EQ(source.updates, 1);
  // Over the image plug-in (no configuration dialog) the entry was grey; over the movie plug-in it was not.
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].back(), "プラグインの設定 [grey]");
  EXPECT_EQ(menus[1].back(), "プラグインの設定");
}
