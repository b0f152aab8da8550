/*
 * Exercises the explorer window: the parsing of browser column keys, how stored columns are
 * resolved, the reading, writing and ordering of the bookmark file, navigation with its history,
 * the bookmark menu and drop-down, the view kept for each window, and files dragged out onto drop
 * targets and the timeline. Bookmarks are kept in the static ExplorerComponent::bookmarkList,
 * which every window shares, so the fixture empties it before and after each case. Windows live in
 * two slots that TearDown resets first, and open() shows a window and lays the windows out so that
 * its browser exists before a test uses it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "component/editor/ComponentTest.h"
#include "component/editor/EditComponent.h"
#include "component/editor/EditLayerObjectControl.h"
#include "component/editor/ExplorerComponent.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/ExplorerBrowser.h"
#include "platform/qt/PopupList.h"
#include "plugin/input/InputService.h"
#include "support/MediaFixtures.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "window/ListBox.h"
#include "window/ToolTips.h"

namespace {

using Component::ExplorerComponent;
using Control::ExplorerControl;
using Bookmarks = std::vector<ExplorerComponent::Bookmark>;

// Each bookmark as name=path, so lists compare as text; a name holding '=' stays visible, e.g.
// name a=b with path /x gives a=b=/x.
std::vector<std::wstring> namesOf(const Bookmarks& list) {
  std::vector<std::wstring> names;
  for (const auto& bookmark : list) names.push_back(bookmark.name + L"=" + bookmark.path);
  return names;
}

// The bookmark list and the stored views are the program's: every case starts with none.
class ExplorerTest : public kvtest::ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // The static list outlives each case, so it is emptied here and again in TearDown.
    ExplorerComponent::bookmarkList.clear();
    root = dir.wpath();
    for (const char* folder : {"media", "media/clips", "media/stills", "other"})
      std::filesystem::create_directories(dir.file(folder));
    // The contents are not media; these files only need to exist.
    kvtest::writeFile(dir.file("media/clip.mp4"), "not a movie");
    kvtest::writeFile(dir.file("media/a.wav"), "not a sound");
  }
  void TearDown() override {
    // The windows are destroyed first, while the services that the base fixture releases are still
    // up.
    windowA.reset();
    windowB.reset();
    ExplorerComponent::bookmarkList.clear();
    ComponentFixture::TearDown();
  }
  // Window 0 (or another) made and shown, so that its browser exists.
  ExplorerComponent& open(std::unique_ptr<ExplorerComponent>& slot, int index) {
    // Assigning to the slot destroys any window already in it.
    slot = std::make_unique<ExplorerComponent>(index);
    // Toggled only when hidden, since toggling a shown window would hide it.
    if (slot->isHidden()) slot->toggleVisible();
    // The relayout gives the shown window its place, after which its browser exists.
    windows().relayout();
    return *slot;
  }
  // Joins with a forward slash, the form the tests compare currentPath and the path box against.
  std::wstring path(const std::string& name) { return root + L"/" + System::utf8ToWide(name); }
  // Runs the loop until the browser lists the names (its model reads folders on a thread of its own).
  static bool waitForListing(Platform::ExplorerBrowser& browser, size_t count) {
    // At most 1000 rounds of 5 ms, about five seconds. The count is read again after the loop, so
    // a listing that completes on the last round still counts.
    for (int i = 0; i < 1000 && browser.listedCount() < count; ++i) {
      Platform::WindowInput::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return browser.listedCount() >= count;
  }

  kvtest::TempDir dir;
  std::wstring root;
  std::unique_ptr<ExplorerComponent> windowA;
  std::unique_ptr<ExplorerComponent> windowB;
};

TEST_F(ExplorerTest, PropertyKeysNameTheBrowserColumns) {
  // The bracketed set that the valid keys below are built on; a number after it picks a column.
  const std::wstring set = L"{B725F130-47EF-101A-A5F1-02608C9EEBAC}";
  struct Case {
    std::wstring key;
    int column;
  };
  // -1 marks a key that reads but names a column this view lacks; -2 marks a key that does not
  // read. The set matches in lower case too, the blanks before the number may be absent or very
  // many, but ten digits, a trailing blank, a sign or a damaged set give -2.
  const Case cases[] = {
      {set + L" 10", Platform::ExplorerBrowser::Name},
      {set + L" 12", Platform::ExplorerBrowser::Size},
      {set + L" 4", Platform::ExplorerBrowser::Type},
      {set + L" 14", Platform::ExplorerBrowser::DateModified},
      {L"{b725f130-47ef-101a-a5f1-02608c9eebac} 14", Platform::ExplorerBrowser::DateModified},
      {set + L" 99", -1},                                         // a key of a column this view has not
      {L"{F29F85E0-4FF9-1068-AB91-08002B27B3D9} 2", -1},
      {L"Size", -2},
      {set, -2},
      {L"", -2},
      {set + L"10", Platform::ExplorerBrowser::Name},  // blanks may be left out
      {set + std::wstring(100000, L' ') + L"10", Platform::ExplorerBrowser::Name},  // or be very many
      {set + L" 0000000010", -2},                     // ten digits
      {set + L" 10 ", -2},
      {set + L" -10", -2},
      {L"{B725F130-47EF-101A-A5F1-02608C9EEBA} 10", -2},
      {L"{B725F130-47EF-101A-A5F1-02608C9EEBAG} 10", -2},
      {L"{B725F130+47EF-101A-A5F1-02608C9EEBAC} 10", -2},
  };
  for (const Case& c : cases) EXPECT_EQ(ExplorerControl::columnOfKey(c.key), c.column) << System::wideToUtf8(c.key);
  // Every column round-trips: the key made for it reads back as the same column.
  for (int column = 0; column < Platform::ExplorerBrowser::ColumnCount; ++column)
    EXPECT_EQ(ExplorerControl::columnOfKey(ExplorerControl::keyOfColumn(column)), column);
}

TEST_F(ExplorerTest, StoredColumnsFallBackToTheDefaultsUnlessEveryPartReads) {
  // The keys of columns 0, 1 and 3, used as the defaults that resolveColumns falls back to.
  const std::wstring k10 = ExplorerControl::keyOfColumn(0), k12 = ExplorerControl::keyOfColumn(1),
                     k14 = ExplorerControl::keyOfColumn(3);
  const std::vector<std::wstring> defaults = {k10, k12, k14};
  struct Case {
    int num;
    std::wstring list;
    std::wstring widths;
    bool stored;
    std::vector<int> expectedWidths;
  };
  // A setting is used only when count, keys and widths all read and agree: two keys with widths
  // 80,200 keep their stored order, and a stored width of 0 is kept. Fewer widths than keys, a
  // width that is no number, a key that does not read, or a count above the number of keys all
  // give the three defaults at width 0.
  const Case cases[] = {
      {0, L"", L"", false, {0, 0, 0}},
      {2, k14 + L"," + k10, L"80,200", true, {80, 200}},
      {2, k14 + L"," + k10, L"0,200", true, {0, 200}},
      {3, k10 + L"," + k12 + L"," + k14, L"100,60", false, {0, 0, 0}},
      {2, k14 + L"," + k10, L"80,wide", false, {0, 0, 0}},
      {2, k14 + L",Size", L"80,90", false, {0, 0, 0}},
      {3, k14 + L"," + k10, L"80,90", false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    ExplorerControl::FolderSetting setting;
    setting.columnNum = c.num;
    setting.columnList = c.list;
    setting.columnWidth = c.widths;
    std::vector<ExplorerControl::Column> columns;
    // true only when the stored setting was used.
    EXPECT_EQ(ExplorerControl::resolveColumns(setting, defaults, columns), c.stored) << System::wideToUtf8(c.widths);
    std::vector<int> widths;
    for (const auto& column : columns) widths.push_back(column.width);
    EXPECT_EQ(widths, c.expectedWidths) << System::wideToUtf8(c.widths);
  }
}

TEST_F(ExplorerTest, EveryBookmarkSectionIsReadInIndexOrder) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<std::wstring> expected;
  };
  // Sections are taken by the number after bookmark., in ascending order, not file order: 0, 3, 1
  // gives a, b, d. A section without a path is skipped; a section whose suffix is not a number, or
  // another section, is ignored. 10 comes after 2 as a number, and %AppData% and blanks in a path
  // are kept as written.
  const Case cases[] = {
      {"a gap in the numbers",
       "[bookmark.0]\r\nname=a\r\npath=/a\r\n[bookmark.3]\r\nname=d\r\npath=/d\r\n[bookmark.1]\r\nname=b\r\npath=/b\r\n",
       {L"a=/a", L"b=/b", L"d=/d"}},
      {"a section without its path",
       "[bookmark.0]\r\nname=a\r\npath=/a\r\n[bookmark.1]\r\nname=b\r\n[bookmark.2]\r\nname=c\r\npath=/c\r\n",
       {L"a=/a", L"c=/c"}},
      {"other sections and names", "[bookmark.x]\r\nname=x\r\npath=/x\r\n[other]\r\nname=o\r\npath=/o\r\n"
       "[bookmark.10]\r\nname=写真\r\npath=/写 真\r\n[bookmark.2]\r\nname=k\r\npath=%AppData%/k\r\n",
       {L"k=%AppData%/k", L"写真=/写 真"}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    kvtest::writeFile(dir.file("explorer.ini"), c.text);
    // A stale entry before each load shows that loading replaces the list, even from an empty
    // file.
    ExplorerComponent::bookmarkList = {{L"stale", L"/stale"}};
    ExplorerComponent::loadBookmark(System::utf8ToWide(dir.file("explorer.ini")));
    EXPECT_EQ(namesOf(ExplorerComponent::bookmarkList), c.expected) << c.label;
  }
  // A file that does not exist also leaves the list empty.
  ExplorerComponent::loadBookmark(System::utf8ToWide(dir.file("missing.ini")));
  EXPECT_TRUE(ExplorerComponent::bookmarkList.empty());
}

TEST_F(ExplorerTest, SavingReplacesTheFileWholeOrReportsTheFailure) {
  const std::wstring file = System::utf8ToWide(dir.file("explorer.ini"));
  ExplorerComponent::bookmarkList = {{L"clips", L"/media/clips"}, {L"a=b", L"/x/日本"}};
  ExplorerComponent::saveBookmark(file);
  // Sections are numbered from 0 in list order with CRLF line ends. The name a=b is written as is
  // and reads back whole, so the reader splits each line at its first '='.
  EXPECT_EQ(kvtest::readFile(dir.file("explorer.ini")),
            "[bookmark.0]\r\nname=clips\r\npath=/media/clips\r\n[bookmark.1]\r\nname=a=b\r\npath=/x/日本\r\n");
  ExplorerComponent::loadBookmark(file);
  EXPECT_EQ(namesOf(ExplorerComponent::bookmarkList), (std::vector<std::wstring>{L"clips=/media/clips", L"a=b=/x/日本"}));

  // A file that cannot be written: the error reaches the caller, the previous file stays.
  std::filesystem::create_directories(dir.file("blocked"));
  const std::wstring blocked = System::utf8ToWide(dir.file("blocked"));
  // A folder at the file's path cannot be written as a file, so saving throws.
  EXPECT_THROW(ExplorerComponent::saveBookmark(blocked), std::exception);
  // A path under a folder that does not exist throws as well, and the folder is not made.
  EXPECT_THROW(ExplorerComponent::saveBookmark(System::utf8ToWide(dir.file("none/explorer.ini"))), std::exception);
  EXPECT_FALSE(std::filesystem::exists(dir.file("none")));
}

TEST_F(ExplorerTest, NamesReplaceAndSortNaturally) {
  ExplorerComponent::putBookmark(L"item10", L"/a");
  ExplorerComponent::putBookmark(L"item9", L"/b");
  ExplorerComponent::putBookmark(L"Photos", L"/c");
  ExplorerComponent::putBookmark(L"item10", L"/d");  // the older one of that name goes; the new one comes last
  EXPECT_EQ(namesOf(ExplorerComponent::bookmarkList),
            (std::vector<std::wstring>{L"item9=/b", L"Photos=/c", L"item10=/d"}));
  // Natural order compares runs of digits as numbers, so item9 comes before item10, and letters
  // compare without regard to case, so Photos follows both.
  ExplorerComponent::sortBookmarks();
  EXPECT_EQ(namesOf(ExplorerComponent::bookmarkList),
            (std::vector<std::wstring>{L"item9=/b", L"item10=/d", L"Photos=/c"}));
  ExplorerComponent::putBookmark(L"again", L"/b");
  ExplorerComponent::removeBookmark([](const auto& b) { return b.path == L"/b"; });  // both of that path
  EXPECT_EQ(namesOf(ExplorerComponent::bookmarkList), (std::vector<std::wstring>{L"item10=/d", L"Photos=/c"}));

  const std::pair<std::wstring, std::wstring> names[] = {
      {L"/media/clip.take", L"clip"}, {L"/media/dir", L"dir"}, {L"/", L""}, {L"D:\\", L""},
      {L"C:\\media\\a.b.c", L"a.b"},  {L"plain", L"plain"},
  };
  for (const auto& [path, name] : names) EXPECT_EQ(ExplorerComponent::getDefaultBookmarkName(path), name);
}

TEST_F(ExplorerTest, TheWindowNavigatesWithItsOwnHistory) {
  ExplorerComponent& window = open(windowA, 0);
  ExplorerControl& view = window.folderView;
  ASSERT_TRUE(view.hasBrowser());
  EXPECT_EQ(view.currentPath, Platform::ExplorerBrowser::desktopPath());  // nothing stored: the desktop
  // A successful navigate returns true and puts the path in the path box.
  EXPECT_TRUE(view.navigate(path("media")));
  EXPECT_EQ(window.pathBox.text, path("media"));
  // The four entries are the two folders and the two files made in SetUp.
  ASSERT_TRUE(waitForListing(*view.browser(), 4));
  // Opening a folder from the browser moves the view into it and adds it to the history.
  view.browser()->open(L"clips");
  EXPECT_EQ(view.currentPath, path("media/clips"));

  window.backButton.onClick(window.backButton);
  EXPECT_EQ(view.currentPath, path("media"));
  window.forwardButton.onClick(window.forwardButton);
  EXPECT_EQ(view.currentPath, path("media/clips"));
  // Forward at the end of the history returns false and leaves the view where it is.
  EXPECT_FALSE(view.browseHistory(ExplorerControl::kNavigateForward));
  // Going to the parent adds a new entry rather than stepping back, so the back button after it
  // returns to clips.
  window.parentButton.onClick(window.parentButton);
  EXPECT_EQ(view.currentPath, path("media"));
  window.backButton.onClick(window.backButton);
  EXPECT_EQ(view.currentPath, path("media/clips"));

  // Folders that cannot be opened land on the desktop: gone, a file, a name that was never valid UTF-8.
  for (const std::wstring& bad : {path("gone"), path("media/a.wav"), root + L"/bad\xFFFDname", std::wstring()}) {
    // An empty path fails the same way.
    EXPECT_FALSE(view.navigate(bad));
    EXPECT_EQ(view.currentPath, Platform::ExplorerBrowser::desktopPath());
  }
}

TEST_F(ExplorerTest, AFolderHoldingANameThatIsNoTextListsTheRest) {
  ExplorerComponent& window = open(windowA, 0);
  // The bytes in this name are not valid UTF-8; the folder must still list, and every listed name
  // must lead back to an existing file.
  kvtest::writeFile(dir.file("media/bad\xFF\xFEname.wav"), "x");
  ASSERT_TRUE(window.folderView.navigate(path("media")));
  ASSERT_TRUE(waitForListing(*window.folderView.browser(), 4));
  for (const std::wstring& name : window.folderView.browser()->listedNames())
    EXPECT_TRUE(std::filesystem::exists(System::wideToUtf8(path("media/") + name))) << System::wideToUtf8(name);
}

TEST_F(ExplorerTest, ThePathBoxShowsTheBookmarkNameAndEnterGoesToItsPath) {
  ExplorerComponent& a = open(windowA, 0);
  ExplorerComponent& b = open(windowB, 1);
  a.folderView.navigate(path("media"));
  b.folderView.navigate(path("media"));
  // Putting a bookmark for a folder that windows are showing makes their boxes show its name
  // instead of the path.
  ExplorerComponent::putBookmark(L"素材", path("media"));
  EXPECT_EQ(a.pathBox.text, L"素材");
  EXPECT_EQ(b.pathBox.text, L"素材");  // every window follows a change

  b.folderView.navigate(path("other"));
  a.pathBox.takeFocus();
  // Enter in the focused box: key 13 with the text \r.
  input->keyDown(13, L"\r");
  EXPECT_EQ(a.folderView.currentPath, path("media"));  // the bookmark's folder, not a folder named 素材

  a.pathBox.text = path("other");
  // The layout is brought up to date after the text is set directly and before Enter is pressed.
  a.pathBox.updateTextLayout();
  input->keyDown(13, L"\r");
  EXPECT_EQ(a.folderView.currentPath, path("other"));
  // The box shows the path, as no bookmark names this folder.
  EXPECT_EQ(a.pathBox.text, path("other"));
}

TEST_F(ExplorerTest, TheMenuAddsAndRemovesBookmarks) {
  ExplorerComponent& window = open(windowA, 0);
  window.folderView.navigate(path("media/clips"));
  Platform::DialogInput::whenShown([](Platform::DialogWindow& dialog) {
    // The dialog's default name comes from the current folder, here clips.
    Platform::DialogInput::key(dialog, 13);  // the default name
  });
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"ブックマークに追加"); };
  // The recorded menu is the one as it was shown, before the choice took effect: add enabled,
  // remove greyed, and a sub-menu on the fourth line.
  window.procContextMenu(5, 5);
  EXPECT_EQ(namesOf(ExplorerComponent::bookmarkList), (std::vector<std::wstring>{L"clips=" + path("media/clips")}));
  EXPECT_EQ(window.pathBox.text, L"clips");
  EXPECT_EQ(prompt.menus.back()[0], "ブックマークに追加");
  EXPECT_EQ(prompt.menus.back()[1], "ブックマークから削除 [grey]");
  EXPECT_EQ(prompt.menus.back()[3], "アプリケーションデータ >");

  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"ブックマークから削除"); };
  window.procContextMenu(5, 5);
  // With the bookmark present, the add entry was greyed and the remove entry could be chosen.
  EXPECT_EQ(prompt.menus.back()[0], "ブックマークに追加 [grey]");
  EXPECT_TRUE(ExplorerComponent::bookmarkList.empty());
  // With the bookmark gone, the box shows the path again.
  EXPECT_EQ(window.pathBox.text, path("media/clips"));

  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) {
    return kvtest::menuItemId(menu, L"アプリケーションデータ/ログファイルフォルダ");
  };
  window.procContextMenu(5, 5);
  // %Log% expanded is the folder that the sub-menu's entry opens.
  EXPECT_EQ(window.folderView.currentPath, System::FileName::getExpandedPath(L"%Log%"));

  // A folder that is gone cannot be bookmarked.
  window.addBookmark(path("gone"));
  // The refusal appears as a box recorded by prompt.
  ASSERT_FALSE(prompt.shown.empty());
  EXPECT_EQ(prompt.shown.back().text, L"このフォルダはブックマークに追加できません");
  EXPECT_TRUE(ExplorerComponent::bookmarkList.empty());
}

TEST_F(ExplorerTest, TheDropDownListsTheBookmarksInOrderAndAGoneFolderOpensTheDesktop) {
  ExplorerComponent& window = open(windowA, 0);
  // With no bookmarks the list does not open; a tool tip is shown instead.
  window.showBookmarkList();
  EXPECT_EQ(Window::ToolTips::text(), L"ブックマークを追加すると表示されます");
  EXPECT_FALSE(Window::ListBox::isOpen());

  ExplorerComponent::putBookmark(L"item10", path("media"));
  ExplorerComponent::putBookmark(L"item9", path("gone"));
  window.folderView.navigate(path("media"));
  window.showBookmarkList();
  ASSERT_TRUE(Window::ListBox::isOpen());
  EXPECT_EQ(Window::ListBox::list()->count(), 2);
  EXPECT_EQ(Window::ListBox::list()->text(0), L"item9");
  // Natural order puts item9 before item10, and the entry for the folder on view, item10, is
  // preselected at index 1.
  EXPECT_EQ(Window::ListBox::selectedIndex(), 1);
  Window::ListBox::moveSelection(-1);  // picks item9, whose folder is gone
  Window::ListBox::close();
  EXPECT_EQ(window.folderView.currentPath, Platform::ExplorerBrowser::desktopPath());
}

TEST_F(ExplorerTest, TheViewIsStoredPerWindowAndBroughtBack) {
  {
    ExplorerComponent& window = open(windowA, 0);
    // Mode 4 is what a window starts with when nothing is stored.
    EXPECT_EQ(window.folderView.setting.folderViewMode, 4);
    Platform::ExplorerBrowser& browser = *window.folderView.browser();
    std::vector<Platform::ExplorerBrowser::ColumnInfo> columns = browser.getColumns();
    // A new window's browser shows three columns.
    ASSERT_EQ(columns.size(), 3u);  // name, size and date modified
    EXPECT_EQ(columns[2].column, Platform::ExplorerBrowser::DateModified);
    window.folderView.navigate(path("media"));
    // Mode 3 with an item size of 32, both read back after the window is made again.
    browser.setViewMode(3, 32);
    // false asks for descending order, which is stored as a sort direction of -1.
    browser.setSortColumn(Platform::ExplorerBrowser::Size, false);
    browser.setColumns({{Platform::ExplorerBrowser::DateModified, 150}, {Platform::ExplorerBrowser::Name, 210}});
    // Destroying the window stores its view under its index, 0; the next window 0 reads it back.
    windowA.reset();
  }
  ExplorerComponent& window = open(windowA, 0);
  const ExplorerControl::FolderSetting& s = window.folderView.setting;
  EXPECT_EQ(s.folderPath, path("media"));
  EXPECT_EQ(s.folderViewMode, 3);
  EXPECT_EQ(s.sortColumn, ExplorerControl::keyOfColumn(Platform::ExplorerBrowser::Size));
  EXPECT_EQ(s.sortDirection, -1);
  EXPECT_EQ(window.folderView.currentPath, path("media"));
  bool ascending = true;
  EXPECT_EQ(window.folderView.browser()->getSortColumn(ascending), Platform::ExplorerBrowser::Size);
  EXPECT_FALSE(ascending);
  const auto columns = window.folderView.browser()->getColumns();
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].column, Platform::ExplorerBrowser::DateModified);
  EXPECT_EQ(columns[0].width, 150);
  int mode = 0, size = 0;
  window.folderView.browser()->getViewMode(mode, size);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(size, 32);
}

TEST_F(ExplorerTest, HidingGivesTheBrowserAnEmptyPlaceAndShowingReusesIt) {
  ExplorerComponent& window = open(windowA, 0);
  Platform::ExplorerBrowser* browser = window.folderView.browser();
  EXPECT_TRUE(browser->isShown());
  window.toggleVisible();
  EXPECT_FALSE(browser->isShown());
  window.toggleVisible();
  EXPECT_TRUE(browser->isShown());
  // Showing again reuses the same browser object.
  EXPECT_EQ(window.folderView.browser(), browser);

  // Window 1 starts hidden; it is not toggled, so it never shows.
  std::unique_ptr<ExplorerComponent> hidden = std::make_unique<ExplorerComponent>(1);
  windows().relayout();
  EXPECT_TRUE(hidden->isHidden());
  EXPECT_FALSE(hidden->folderView.hasBrowser());  // a hidden window never makes one
}

TEST_F(ExplorerTest, FilesDraggedOutReachTheWindowsDropsAsLocalFiles) {
  ExplorerComponent& window = open(windowA, 0);
  window.folderView.navigate(path("media"));
  ASSERT_TRUE(waitForListing(*window.folderView.browser(), 4));
  // A drop target above the window's header, where the browser's own widget does not lie.
  const Window::Rect& r = window.pathBox.fullRect;
  // A drop target named timeline lying over the path box's rect.
  kvtest::Probe target("timeline", {r.left, r.top, r.width, r.height}, 300);
  target.dropEnabled = true;
  window.folderView.browser()->select({L"clip.mp4", L"a.wav"});
  // Selects both files, then drops them at a point inside the target's rect.
  EXPECT_TRUE(window.folderView.browser()->dropSelection(r.left + 10, r.top + 5));
  std::vector<std::wstring> dropped = target.dropped;
  // Sorted, since the order in which the files arrive is not what is checked.
  std::sort(dropped.begin(), dropped.end());
  EXPECT_EQ(dropped, (std::vector<std::wstring>{path("media/a.wav"), path("media/clip.mp4")}));
}

TEST_F(ExplorerTest, MediaDraggedFromTheExplorerOntoTheTimelineBecomesObjects) {
  std::filesystem::create_directories(dir.file("real"));
  // A one-second test clip at 30 frames per second, made by ffmpeg.
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=s=64x36:r=30:d=1", "-pix_fmt", "yuv420p",
                              dir.file("real/clip.mp4")}));
  kvtest::writeFloatWav(dir.file("real/tone.wav"), 48000, 2, std::vector<float>(2 * 96000, 0.25f));  // 2 s
  // Holds the input service for the whole case, so its readers are there when the files are
  // dropped.
  System::ServiceRef<Plugin::InputService> readers;
  // The explorer on the left third, the timeline beside it.
  ExplorerComponent& window = open(windowA, 0);
  // The bounds are fractions of the main window: the explorer takes 0 to 0.3 of its width.
  window.left = 0.0f, window.top = 0.0f, window.right = 0.3f, window.bottom = 1.0f;
  window.area = static_cast<int32_t>(Window::DockArea::Left);
  auto& timeline = System::Service<Component::EditComponent>::acquire();
  timeline.left = 0.3f, timeline.top = 0.0f, timeline.right = 1.0f, timeline.bottom = 1.0f;
  timeline.area = static_cast<int32_t>(Window::DockArea::Centre);
  windows().relayout();
  window.folderView.navigate(path("real"));
  ASSERT_TRUE(waitForListing(*window.folderView.browser(), 2));
  window.folderView.browser()->select({L"clip.mp4", L"tone.wav"});

  const Window::Rect& area = timeline.objectArea->fullRect;
  const int32_t frame = 20, layer = 1;
  // x is the frame's position in the object area.
  const int x = area.left + static_cast<int>(timeline.view().xOf(frame));
  // y is 10 pixels into layer 1's row, counted from the first layer on show.
  const int y = area.top + (layer - scene().displayLayer) * timeline.layerHeight + 10;
  EXPECT_TRUE(window.folderView.browser()->dropSelection(x, y));
  // One object per file on successive layers, each as long as its media, in one undo step.
  std::map<std::wstring, std::pair<int32_t, int32_t>> made;
  for (int32_t row : {layer, layer + 1}) {
    ASSERT_EQ(scene().getSceneLayer(row).objects.size(), 1u) << row;
    const Edit::Object& object = *scene().getSceneLayer(row).objects[0];
    made[object.effects[0]->name] = {object.start, object.end};
  }
  // One second at 30 frames per second is 30 frames, 20 to 49; two seconds is 60 frames, 20 to 79.
  EXPECT_EQ(made, (std::map<std::wstring, std::pair<int32_t, int32_t>>{{L"動画ファイル", {20, 49}},
                                                                        {L"音声ファイル", {20, 79}}}));
  // Both objects come from a single undo step.
  EXPECT_EQ(scene().undoHistory.getStepCount(), 1);
  System::Service<Component::EditComponent>::release();
}

TEST_F(ExplorerTest, TheStyleSaysHowManyWindowsThereAre) {
  Setting::SettingService& settings = *System::Service<Setting::SettingService>::get();
  // A style value of 3 asks for three windows.
  settings.getStyleStore().getValue("Layout", "ExplorerWindowNum").text = "3";
  System::Service<Component::ExplorerComponentList>::acquire();
  auto& list = System::Service<Component::ExplorerComponentList>::get()->windows;
  ASSERT_EQ(list.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::wstring(list[i]->caption), L"メディアエクスプローラー:" + std::to_wstring(i + 1));
    // Only the first window starts shown.
    EXPECT_EQ(list[i]->isHidden(), i != 0);
  }
  ExplorerComponent::putBookmark(L"kept", path("media"));
  // Releasing the list is what writes the bookmark file and each window's section.
  System::Service<Component::ExplorerComponentList>::release();
  // The first window wrote the bookmarks; the stored groups carry every window's number.
  EXPECT_NE(kvtest::readFile(System::wideToUtf8(ExplorerComponent::getBookmarkFile())).find("name=kept"),
            std::string::npos);
  System::IniFile& store = settings.getMainStore();
  // The stored sections are numbered from 1, one for each window.
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(store.hasSection("Window.explorer:" + std::to_string(i))) << i;
}

}  // namespace
