/*
 * Builds the file menu. Each action looks up the edit or output service when it runs and does
 * nothing when the service is absent. The recent and backup project lists are item lists of up to
 * 50 entries, whose names and click handler reach the FileHistory through an accessor function at
 * each use. The export sub-menu is one item per output plug-in, matched by index. Both exit paths
 * end in a posted close of the main window.
 */
#include "component/editor/menu/FileMenu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "plugin/output/OutputService.h"
#include "system/File.h"
#include "system/MessageLoop.h"
#include "system/Service.h"
#include "window/WindowService.h"
#include "window/dialog/FileDialogs.h"
#include "window/menu/WindowMenu.h"

namespace Menu {
namespace {

// The recent-project and backup lists hold at most this many entries.
constexpr int kListedProjectMax = 50;

// May return null, and every caller below checks for that before use.
Edit::EditService* editService() { return System::Service<Edit::EditService>::get(); }

// The lists are reached anew at every use: a test (or a reload) may put other lists in their place.
using ListOf = Edit::FileHistory* (*)(Edit::EditService&);

// Makes the sub-menu and an item list in it. The name provider returns an empty list when the
// service or the list is missing, and a click goes to openListedProject with the entry's index.
void addProjectList(Window::WindowMenu& top, const wchar_t* caption, ListOf listOf) {
  Window::BaseMenu sub(top, caption);
  top.addItemList(
      sub, kListedProjectMax,
      [listOf] {
        Edit::EditService* edit = editService();
        Edit::FileHistory* list = edit ? listOf(*edit) : nullptr;
        return list ? list->getFileList() : std::vector<std::wstring>{};
      },
      [listOf](int index) {
        Edit::EditService* edit = editService();
        if (Edit::FileHistory* list = edit ? listOf(*edit) : nullptr) FileMenu::openListedProject(*list, index);
      });
}

// The names keep the plug-in list's order, so the index a click reports is the same index that
// outputFile takes.
std::vector<std::wstring> outputPluginNames() {
  std::vector<std::wstring> names;
  if (Plugin::OutputService* output = Plugin::OutputService::instance())
    for (const auto& plugin : output->getPluginList()) names.push_back(Window::translateMenuCaption(plugin->name.c_str()));
  return names;
}

}  // namespace

void FileMenu::initialize() {
  insertItem(menu, L"プロジェクトを新規作成", [] { if (Edit::EditService* edit = editService()) edit->createProject(); },
             {.defaultCode = 0x404E});
  insertItem(menu, L"プロジェクトを開く", &openProject, {.defaultCode = 0x404F});
  addProjectList(menu, L"最近使ったプロジェクト", [](Edit::EditService& edit) { return edit.projectHistory.get(); });
  addProjectList(menu, L"バックアップしたプロジェクト", [](Edit::EditService& edit) { return edit.backupHistory.get(); });
  menu.insertSeparator();
  insertItem(menu, L"プロジェクトを保存", [] { if (Edit::EditService* edit = editService()) edit->saveProjectOverwrite(); },
             {.defaultCode = 0x4053});
  insertItem(menu, L"プロジェクトを別名で保存", [] { if (Edit::EditService* edit = editService()) edit->saveProjectAs(); },
             {.defaultCode = 0x6053});
  menu.insertSeparator();
  {
    // The plug-ins are listed once; each entry is a keyboard command of its own.
    Window::BaseMenu sub(menu, L"ファイル出力");
    // The plug-in count at build time sets the list's size.
    const int count = static_cast<int>(outputPluginNames().size());
    Window::WindowMenu::ItemList& list = menu.addItemList(sub, count, &outputPluginNames, [](int index) {
      if (Plugin::OutputService* output = Plugin::OutputService::instance()) output->outputFile(index);
    });
    list.setItemList(menu);
  }
  menu.insertSeparator();
  insertItem(menu, L"プロジェクトを保存して終了", &saveAndExit);
  insertItem(menu, L"終了", &exit);
}

void FileMenu::openProject() {
  Edit::EditService* edit = editService();
  // The discard question comes before the file dialog, so declining it never opens the dialog.
  if (!edit || !edit->confirmDiscard()) return;
  std::wstring path = edit->project.path;
  // The dialog starts from the current project's path. Cancelling it leaves the current project as
  // it is.
  if (!Dialog::showOpenFileDialog(path, Dialog::FileDialogs::kProjectFilter)) return;
  edit->loadProject(path, false, true);
}

void FileMenu::openListedProject(Edit::FileHistory& list, int index) {
  Edit::EditService* edit = editService();
  if (!edit) return;
  const std::wstring path = list.getFile(index);
  // The list is pruned only when loading failed, the path is not empty, and the file does not
  // exist. A load error on a file that still exists keeps the entry.
  if (edit->loadProject(path, true, true) || path.empty() || System::File::exists(path)) return;
  auto& files = list.files;
  // Removes every entry equal to the path, not just the clicked one, then writes the list back.
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
  list.save();
}

void FileMenu::saveAndExit() {
  Edit::EditService* edit = editService();
  // Exits only when the overwrite save reports success.
  if (!edit || !edit->saveProjectOverwrite()) return;
  exit();
}

void FileMenu::exit() {
  // Posted, as the system's close request is: the menu has closed and the command returned before it runs.
  System::MessageLoop::postCall([] {
    if (Window::WindowService* windows = System::Service<Window::WindowService>::get()) windows->closeWindow();
  });
}

}  // namespace Menu
