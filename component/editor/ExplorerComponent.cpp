/*
 * Builds the media explorer windows, each a header row (back, forward and parent buttons, a path
 * box and a bookmark button) above a folder view that does the browsing. The bookmarks are one
 * static list shared by every window: window 0 reads it from an INI file when built and writes it
 * back when destroyed, and each change fires the event service's bookmark listeners so every
 * window refreshes its path box. The path box shows the current folder's bookmark name when it has
 * one, and Enter resolves a typed bookmark name before treating the text as a path.
 * ExplorerComponentList makes the windows, their count taken from the layout setting.
 */
#include "component/editor/ExplorerComponent.h"

#include <algorithm>
#include <cwctype>
#include <map>

#include "platform/qt/ExplorerBrowser.h"
#include "platform/qt/NativeWindow.h"
#include "system/CompareNatural.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Text.h"
#include "window/ListBox.h"
#include "window/MessageBoxes.h"
#include "window/StyleMetrics.h"
#include "window/WindowMouseService.h"
#include "window/ToolTips.h"
#include "window/dialog/DialogItemText.h"
#include "window/dialog/InputStringDialog.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

// The key code onKey tests; for any other key the handler returns false.
constexpr int kEnter = 13;

int headerHeight() { return Window::StyleMetrics::explorerHeaderHeight; }

// Every window gets the same fractions; only the last flag differs, true for window 0 alone.
Window::WindowClientLayout defaultLayout(int index) { return {0.0f, 0.0f, 0.2f, 0.7f, 0, index == 0}; }

// The folders of the program's data, in menu order.
constexpr std::pair<const wchar_t*, const wchar_t*> kDataFolders[] = {
    {L"アプリケーションデータフォルダ", L"%AppData%/"},
    {L"スクリプトフォルダ", L"%Script%/"},
    {L"プラグインフォルダ", L"%Plugin%/"},
    {L"図形ファイルフォルダ", L"%Figure%/"},
    {L"遷移画像ファイルフォルダ", L"%Transition%/"},
    {L"エイリアスファイルフォルダ", L"%Alias%/"},
    {L"初期値・プリセットフォルダ", L"%Default%/"},
    {L"バックアップファイルフォルダ", L"%Backup%/"},
    {L"ログファイルフォルダ", L"%Log%/"},
    {L"言語ファイルフォルダ", L"%Language%/"},
};

// The index of a section named "bookmark.<n>", or -1.
int bookmarkIndex(const std::string& section) {
  static const std::string prefix = "bookmark.";
  // Accepts the prefix followed by 1 to 9 characters, so the parsed value stays below one billion
  // and fits an int. Example: "bookmark.12" gives 12, while "bookmark.", "bookmark.1a" and
  // "bookmarks.1" give -1.
  if (section.size() <= prefix.size() || section.size() > prefix.size() + 9 || section.rfind(prefix, 0) != 0)
    return -1;
  int index = 0;
  for (size_t i = prefix.size(); i < section.size(); ++i) {
    if (section[i] < '0' || section[i] > '9') return -1;
    index = index * 10 + (section[i] - '0');
  }
  return index;
}

}  // namespace

// Static, so it outlives any one window and is seen the same by all of them.
std::vector<ExplorerComponent::Bookmark> ExplorerComponent::bookmarkList;

ExplorerNames::ExplorerNames(int index)
    : windowCaption(L"メディアエクスプローラー:" + std::to_wstring(index + 1)),
      windowGroup("Window.explorer:" + std::to_string(index + 1)) {}

ExplorerComponent::ExplorerComponent(int index)
    : ExplorerNames(index),
      ComponentWindow(windowCaption.c_str(), windowGroup, defaultLayout(index)),
      index(index),
      config_(windowGroup.c_str()),
      headerArea(controlArea, 0, 0, 0, headerHeight()),
      backButton(headerArea, 0, headerHeight(), Control::IconArrowLeftShape, true),
      forwardButton(headerArea, headerHeight(), headerHeight(), Control::IconArrowRightShape, true),
      parentButton(headerArea, 2 * headerHeight(), headerHeight(), Control::IconArrowUpShape, true),
      pathArea(headerArea, 3 * headerHeight(), 0, 0, 0),
      pathBox(pathArea, 0, -headerHeight()),
      bookmarkButton(pathArea, -headerHeight(), 0, Control::IconListShape, true),
      folderView(controlArea, 0, headerHeight(), 0, 0, config_) {
  mouseService.unregisterMouse(&headerArea);
  mouseService.unregisterMouse(&pathArea);
  contextMenuEnabled = true;
  folderView.defaultColumns = {Control::ExplorerControl::keyOfColumn(Platform::ExplorerBrowser::Name),
                               Control::ExplorerControl::keyOfColumn(Platform::ExplorerBrowser::Size),
                               Control::ExplorerControl::keyOfColumn(Platform::ExplorerBrowser::DateModified)};
  // Loaded only after the folder view is built, so the keys its parameters bind into this group
  // are read too.
  config_.load();
  backButton.toolTip = L"前に戻る";
  forwardButton.toolTip = L"次に移動";
  parentButton.toolTip = L"親のフォルダに移動";
  bookmarkButton.toolTip = L"ブックマークを表示";
  // Makes one click handler per history command, each calling browseHistory with its own constant.
  const auto history = [this](int command) {
    return [this, command](Control::ButtonControl&) { folderView.browseHistory(command); };
  };
  backButton.onClick = history(Control::ExplorerControl::kNavigateBack);
  forwardButton.onClick = history(Control::ExplorerControl::kNavigateForward);
  parentButton.onClick = history(Control::ExplorerControl::kNavigateParent);
  bookmarkButton.onClick = [this](Control::ButtonControl&) { showBookmarkList(); };
  // Refuses the control characters U+0000 to U+001F.
  pathBox.inputPattern = std::wregex(L"[^\\x00-\\x1f]");
  pathBox.onKey = [this](Control::EditControl&, int key) {
    if (key != kEnter) return false;
    folderView.navigate(getTypedPath());
    return true;
  };
  folderView.onNavigate = [this] { updatePathText(); };
  // Every window, not only window 0, follows bookmark changes so its path box can switch between
  // name and path.
  eventService().bookmarkListeners.push_back(guard_.bind([this] { updatePathText(); }));
  // Only window 0 loads, since loading clears the shared list and a later window would redo the
  // work.
  if (index == 0) loadBookmark(getBookmarkFile());
}

ExplorerComponent::~ExplorerComponent() {
  if (index == 0) {
    try {
      saveBookmark(getBookmarkFile());
    } catch (const std::exception& exception) {
      // The previous file stays whole; the user learns that this run's bookmarks were not kept.
      Dialog::showErrorText(L"ブックマークを保存できませんでした。\n" + System::utf8ToWide(exception.what()));
    }
  }
  // The view keys go with the group, which is written before the folder view itself goes.
  try {
    folderView.saveSetting();
  } catch (const std::exception&) {
    // logged by the exception builder
  }
}

std::wstring ExplorerComponent::getBookmarkFile() { return System::FileName::getExpandedPath(L"%AppData%/explorer.ini"); }

void ExplorerComponent::loadBookmark(const std::wstring& file) {
  // Cleared first, so a reload replaces the list instead of adding to it.
  bookmarkList.clear();
  System::IniFile store;
  store.loadFile(file);
  // Ordered by the numeric index, not the section text: bookmark.10, bookmark.2 and bookmark.1
  // load as 1, 2, 10. Sections with the same number, such as "bookmark.01" and "bookmark.1", are
  // both kept.
  std::multimap<int, const System::IniFile::KeyMap*> sections;
  for (const auto& [name, keys] : store.sections()) {
    const int position = bookmarkIndex(name);
    if (position >= 0) sections.emplace(position, &keys);
  }
  for (const auto& [position, keys] : sections) {
    const System::IniFile::VALUE* name = keys->find("name");
    const System::IniFile::VALUE* path = keys->find("path");
    // A section missing either key is skipped rather than making a bookmark with an empty part.
    if (!name || !path) {
      System::Log::warn("Component::ExplorerComponent::loadBookmark", "bookmark.%d has no name or path.", position);
      continue;
    }
    bookmarkList.push_back({System::utf8ToWide(name->text), System::utf8ToWide(path->text)});
  }
}

void ExplorerComponent::saveBookmark(const std::wstring& file) {
  System::IniFile store;
  // Numbered afresh from 0 in list order, so gaps and leading zeros from the loaded file do not
  // survive a save.
  for (size_t n = 0; n < bookmarkList.size(); ++n) {
    const std::string section = "bookmark." + std::to_string(n);
    store.getValue(section, "name").text = System::wideToUtf8(bookmarkList[n].name);
    store.getValue(section, "path").text = System::wideToUtf8(bookmarkList[n].path);
  }
  System::IniFile::Save(store, file);
}

void ExplorerComponent::removeBookmark(const std::function<bool(const Bookmark&)>& predicate) {
  bookmarkList.erase(std::remove_if(bookmarkList.begin(), bookmarkList.end(), predicate), bookmarkList.end());
}

void ExplorerComponent::putBookmark(const std::wstring& name, const std::wstring& path) {
  // A bookmark with the same name is dropped before appending, so a renamed path moves to the end
  // and names stay unique.
  removeBookmark([&](const Bookmark& bookmark) { return bookmark.name == name; });
  bookmarkList.push_back({name, path});
  if (auto* events = System::Service<Event::EventService>::get()) Event::EventService::fire(events->bookmarkListeners);
}

void ExplorerComponent::sortBookmarks() {
  std::sort(bookmarkList.begin(), bookmarkList.end(), [](const Bookmark& a, const Bookmark& b) {
    return System::compareNatural(a.name, b.name) < 0;
  });
}

std::wstring ExplorerComponent::getDefaultBookmarkName(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"/\\");
  // Example: "C:\Media\clip.v2.mp4" gives "clip.v2", and "/data/my.folder" gives "my". A path
  // ending in a separator gives an empty name.
  std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  return name;
}

const ExplorerComponent::Bookmark* ExplorerComponent::findBookmarkByPath(const std::wstring& path) {
  // Returns the first match in list order when several bookmarks share a path.
  for (const Bookmark& bookmark : bookmarkList)
    if (bookmark.path == path) return &bookmark;
  return nullptr;
}

void ExplorerComponent::addBookmark(const std::wstring& path) {
  const std::wstring expanded = System::FileName::getExpandedPath(path);
  // Only the check uses the expanded path; the stored bookmark keeps the path as given, variables
  // included.
  if (expanded.empty() || !System::File::exists(expanded)) {
    Dialog::showErrorText(L"このフォルダはブックマークに追加できません");
    return;
  }
  Dialog::InputStringDialog dialog(L"ブックマークの追加");
  auto* name = dialog.addItem(std::make_unique<Dialog::DialogItemText>(L"名前", getDefaultBookmarkName(expanded), false));
  // A cancelled dialog adds nothing.
  if (!dialog.create(0)) return;
  putBookmark(name->text, path);
}

void ExplorerComponent::showBookmarkList() {
  // With nothing to list, a tooltip just below the pointer stands in for an empty drop-down.
  if (bookmarkList.empty()) {
    int x = 0, y = 0;
    Platform::NativeWindow::cursorPos(x, y);
    Window::ToolTips::show(x, y + Platform::NativeWindow::cursorHeight(), L"ブックマークを追加すると表示されます",
                           Window::ToolTips::kWindowDelay);
    return;
  }
  Window::ListBox::initialize();
  // Sorts the shared list itself, so the order saved to the file follows this sort once the list
  // has been opened.
  sortBookmarks();
  for (size_t i = 0; i < bookmarkList.size(); ++i) {
    // Copied per item so each entry's handler keeps its own path.
    const std::wstring path = bookmarkList[i].path;
    Window::ListBox::addString(bookmarkList[i].name, [this, path] { folderView.navigate(path); });
    // Preselects the entry of the folder being shown.
    if (path == folderView.currentPath) Window::ListBox::setSelectedIndex(static_cast<int>(i));
  }
  const Window::Rect& r = pathArea.fullRect;
  Window::ListBox::show(r.left, r.top, r.width, r.height, this);
}

std::wstring ExplorerComponent::getPathText() const {
  const Bookmark* bookmark = findBookmarkByPath(folderView.currentPath);
  return bookmark ? bookmark->name : folderView.currentPath;
}

std::wstring ExplorerComponent::getTypedPath() const {
  // An exact bookmark name wins over the same text read as a path.
  for (const Bookmark& bookmark : bookmarkList)
    if (bookmark.name == pathBox.text) return bookmark.path;
  return pathBox.text;
}

void ExplorerComponent::updatePathText() {
  pathBox.text = getPathText();
  // Puts the caret at the start with no selection, so the beginning of a long path is what shows.
  pathBox.caret = pathBox.anchor = 0;
  pathBox.updateTextLayout();
  pathBox.updateScroll();
  pathBox.procPaint();
}

void ExplorerComponent::procContextMenu(int, int) {
  Window::PopupMenu menu;
  // Captured by value, so the menu items act on the folder shown when the menu opened, even if the
  // view moves on.
  const std::wstring current = folderView.currentPath;
  const bool marked = findBookmarkByPath(current) != nullptr;
  // Adding is enabled only for an unmarked folder and removing only for a marked one.
  menu.enableItem(menu.insertItem(L"ブックマークに追加", [this, current] { addBookmark(current); }), !marked);
  menu.enableItem(menu.insertItem(L"ブックマークから削除",
                                  [current] {
                                    // Removes every bookmark with this path, not only the first.
                                    removeBookmark([&](const Bookmark& b) { return b.path == current; });
                                    if (auto* events = System::Service<Event::EventService>::get())
                                      Event::EventService::fire(events->bookmarkListeners);
                                  }),
                  marked);
  menu.insertSeparator();
  {
    Window::BaseMenu folders(menu, L"アプリケーションデータ");
    for (const auto& [text, folder] : kDataFolders) {
      // Expanded when the menu is built, so each item navigates to a concrete folder.
      const std::wstring path = System::FileName::getExpandedPath(folder);
      folders.insertItem(text, [this, path] { folderView.navigate(path); });
    }
  }
  menu.insertSeparator();
  appendWindowMenu(menu);
  menu.show();
}

ExplorerComponentList::ExplorerComponentList() {
  int count = 1;
  if (Setting::SettingService* settings = System::Service<Setting::SettingService>::get())
    count = settings->layout().getValue("ExplorerWindowNum").toInt(1);
  // Example: a setting of -3 makes no windows and 40 makes 16.
  count = std::clamp(count, 0, kMaxWindows);
  for (int i = 0; i < count; ++i) windows.push_back(std::make_unique<ExplorerComponent>(i));
}

ExplorerComponentList::~ExplorerComponentList() {
  while (!windows.empty()) windows.pop_back();
}

}  // namespace Component
