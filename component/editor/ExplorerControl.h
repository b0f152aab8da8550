#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/Config.h"
#include "window/WindowControl.h"

namespace Platform {
class ExplorerBrowser;
}

namespace Control {

// The folder view of a media explorer: the platform's file-system browser fitted to this control's rectangle,
// made the first time the control is laid out visible. It navigates with its own history (back, forward,
// parent), reports every completed navigation, and keeps the view (folder, view mode, icon size, sort column,
// columns and widths) in the owning window's settings group, so that a window reopens as it was left and every
// folder it opens gets the same view. Column keys are kept in the shell's text form of property keys.
class ExplorerControl : public Window::WindowControl {
 public:
  // The browse-history commands.
  static constexpr int kNavigateParent = 0x2000;
  static constexpr int kNavigateBack = 0x4000;
  static constexpr int kNavigateForward = 0x8000;

  // The stored view of one explorer window.
  struct FolderSetting {
    std::wstring folderPath;
    int32_t folderViewMode = 4;
    int32_t folderIconSize = 48;
    std::wstring sortColumn;
    int32_t sortDirection = 1;
    int32_t columnNum = 0;
    std::wstring columnList;
    std::wstring columnWidth;
  };
  struct Column {
    std::wstring key;
    int width;
  };

  // The stored keys bind into the window's group; the control saves them into it when it goes.
  ExplorerControl(Window::ControlArea& area, int x, int y, int w, int h, System::Config& group);
  ~ExplorerControl() override;

  // Makes the browser once and opens the stored folder.
  void initialize();
  // Browses to a path (path variables are not expanded); an empty, unknown or unreadable path opens the desktop.
  // True when the given path itself was opened.
  bool navigate(const std::wstring& path);
  // Back, forward or the parent folder (kNavigate...); false when there is nowhere to go or no browser yet.
  bool browseHistory(int command);
  bool hasBrowser() const { return browser_ != nullptr; }
  Platform::ExplorerBrowser* browser() const { return browser_.get(); }

  // Applies the stored view to the browser, and reads the browser's view back into it.
  void loadSetting();
  void saveSetting();

  // The columns a stored view asks for: the stored keys with their widths (true), or the default columns with
  // widths 0 (false) when the count is 0, a key or a width does not read, or the counts differ.
  static bool resolveColumns(const FolderSetting& setting, const std::vector<std::wstring>& defaults,
                             std::vector<Column>& columns);
  // A property key's text form ("{fmtid} pid") from a browser column, and back (-1: no column of ours; -2: the
  // text is no property key).
  static std::wstring keyOfColumn(int column);
  static int columnOfKey(const std::wstring& key);
  static bool isPropertyKey(const std::wstring& text);

  void procMove() override;
  void procPaint() override {}

  std::wstring currentPath;
  std::function<void()> onNavigate;
  std::vector<std::wstring> defaultColumns;
  FolderSetting setting;

 private:
  // Opens a folder in the browser, leaving the current one (its view saved first); false when it cannot.
  bool show(const std::wstring& path);

  std::unique_ptr<Platform::ExplorerBrowser> browser_;
  std::vector<std::wstring> back_;
  std::vector<std::wstring> forward_;
  System::Config& group_;
  System::Config::String folderPathParameter_{group_, "FolderPath", &setting.folderPath, L""};
  System::Config::Int folderViewModeParameter_{group_, "FolderViewMode", &setting.folderViewMode, 4};
  System::Config::Int folderIconSizeParameter_{group_, "FolderIconSize", &setting.folderIconSize, 48};
  System::Config::String sortColumnParameter_{group_, "SortColumn", &setting.sortColumn, L""};
  System::Config::Int sortDirectionParameter_{group_, "SortDirection", &setting.sortDirection, 1};
  System::Config::Int columnNumParameter_{group_, "ColumnNum", &setting.columnNum, 0};
  System::Config::String columnListParameter_{group_, "ColumnList", &setting.columnList, L""};
  System::Config::String columnWidthParameter_{group_, "ColumnWidth", &setting.columnWidth, L""};
};

}  // namespace Control
