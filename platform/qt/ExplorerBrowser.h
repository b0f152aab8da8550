#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

class NativeWindow;

// The media explorers' folder view: the toolkit's file-system model shown as a details list, a plain list or
// icons, placed over the main window's client area as its child (the dock layout's one native child). The model
// reads folders on its own thread, so a folder of any size opens at once and fills while the user works. Files
// are dragged out as local file URLs, the same data a file manager gives, so that they reach the main window's
// file drops. Navigation history is the owner's; the browser only shows the folder it is given.
// User-interface thread only.
class ExplorerBrowser {
 public:
  // The model's columns.
  enum Column { Name = 0, Size = 1, Type = 2, DateModified = 3, ColumnCount = 4 };
  struct ColumnInfo {
    int column;
    int width;
  };

  explicit ExplorerBrowser(NativeWindow& window);
  ~ExplorerBrowser();
  ExplorerBrowser(const ExplorerBrowser&) = delete;
  ExplorerBrowser& operator=(const ExplorerBrowser&) = delete;

  // Places the view (client pixels); an empty rectangle hides it.
  void setRect(int x, int y, int width, int height);
  bool isShown() const;
  // Shows a folder; false, and nothing changes, when the path is not a folder that can be listed.
  bool browse(const std::wstring& path);
  // The folder shown (empty before the first browse).
  const std::wstring& folder() const { return folder_; }
  // The user's desktop folder, or the home folder where there is none.
  static std::wstring desktopPath();

  // The view by the shell's view-mode numbers: 3 list, 4 details, any other an icon view; icons of that size.
  void setViewMode(int mode, int iconSize);
  void getViewMode(int& mode, int& iconSize) const;
  // The visible columns of the details view in display order, with their widths (0: the default width).
  void setColumns(const std::vector<ColumnInfo>& columns);
  std::vector<ColumnInfo> getColumns() const;
  // The sort column (-1: none) and its direction.
  void setSortColumn(int column, bool ascending);
  int getSortColumn(bool& ascending) const;

  // A folder was opened in the view (double click or Enter): the owner navigates there.
  std::function<void(const std::wstring& path)> onOpenFolder;

  // The names the view lists now (the model may still be filling), and how many there are.
  std::vector<std::wstring> listedNames() const;
  size_t listedCount() const;
  // Selects the listed entries of these names (none: clears the selection).
  void select(const std::vector<std::wstring>& names);
  // Opens a listed entry as the user does.
  void open(const std::wstring& name);
  // Carries the selection, as the view's drag does, over a point of the main window (client pixels) and drops
  // it there: true when the window took it. For tests, which cannot start the toolkit's drag loop.
  bool dropSelection(int x, int y);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  std::wstring folder_;
};

}  // namespace Platform
