#pragma once

#include <functional>
#include <string>
#include <vector>

#include "component/editor/ComponentWindow.h"
#include "component/editor/ExplorerControl.h"
#include "component/editor/ListenerGuard.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "window/control/EditControl.h"
#include "window/control/IconButtonControl.h"
#include "window/control/LayoutControl.h"

namespace Component {

// The caption and the settings group of an explorer window, made before the window that keeps pointers to them.
struct ExplorerNames {
  explicit ExplorerNames(int index);
  std::wstring windowCaption;
  std::string windowGroup;
};

// A media explorer: a folder view to find media files and drag them onto the timeline, with back, forward and
// parent buttons, a path box and the bookmarks that every explorer window shares. Window 0 reads the bookmark
// file when it is built and writes it when it goes.
class ExplorerComponent : private ExplorerNames, public ComponentWindow, public Event::EventInstance {
 public:
  struct Bookmark {
    std::wstring name;
    std::wstring path;
  };
  // The bookmarks of every explorer window, for the program's life.
  static std::vector<Bookmark> bookmarkList;

  explicit ExplorerComponent(int index);
  ~ExplorerComponent() override;

  // "%AppData%/explorer.ini", expanded.
  static std::wstring getBookmarkFile();
  // Reads every section "bookmark.<n>" in the order of n; a section without its keys is left out.
  static void loadBookmark(const std::wstring& file);
  // Writes the list as bookmark.0, bookmark.1, ...; the file is replaced only once it is whole. Throws on failure.
  static void saveBookmark(const std::wstring& file);
  static void removeBookmark(const std::function<bool(const Bookmark&)>& predicate);
  // Appends a bookmark, replacing any of the same name, and tells the explorer windows.
  static void putBookmark(const std::wstring& name, const std::wstring& path);
  // Sorts by name as people read them (case, width and kana ignored, digit runs by value).
  static void sortBookmarks();
  // The last component of a path without the part from its last '.' on.
  static std::wstring getDefaultBookmarkName(const std::wstring& path);
  static const Bookmark* findBookmarkByPath(const std::wstring& path);

  // Asks for a name and bookmarks an existing folder.
  void addBookmark(const std::wstring& path);
  // The drop-down of the bookmark button.
  void showBookmarkList();
  // The path box shows the bookmark name of the current folder, else its path.
  void updatePathText();
  std::wstring getPathText() const;
  // Where Enter in the path box goes: the bookmark the box names, else the text as a path.
  std::wstring getTypedPath() const;

  void procContextMenu(int x, int y) override;

  const int index;

 private:
  System::Config config_;

 public:
  Control::LayoutControl headerArea;
  Control::IconButtonControl backButton;
  Control::IconButtonControl forwardButton;
  Control::IconButtonControl parentButton;
  Control::LayoutControl pathArea;
  Control::EditControl pathBox;
  Control::IconButtonControl bookmarkButton;
  Control::ExplorerControl folderView;

 private:
  System::Config::AutoSave autoSave_{config_};
  ListenerGuard guard_;
};

// The explorer windows, as many as the style's "ExplorerWindowNum" asks. One process-wide instance
// (System::Service).
class ExplorerComponentList {
 public:
  // More windows than this are not made, whatever the style says.
  static constexpr int kMaxWindows = 16;

  ExplorerComponentList();
  ~ExplorerComponentList();
  ExplorerComponentList(const ExplorerComponentList&) = delete;
  ExplorerComponentList& operator=(const ExplorerComponentList&) = delete;

  std::vector<std::unique_ptr<ExplorerComponent>> windows;
};

}  // namespace Component
