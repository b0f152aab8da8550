/*
 * Exercises the window's menus through the test window fixture: popup menus built from items,
 * separators, sub-menus and radio items, the five top menus of the bar, and the callbacks that run
 * when a command arrives. The tests drive the menus as the user would, by sending Command messages
 * to the window procedure or by opening a top menu. They read the result back as text lines from
 * kvtest::menuLines, where an item's state follows its text in brackets and a sub-menu's items are
 * indented under a line ending in " >". The shortcut and translation services are acquired only
 * inside the tests that use them and released before those tests end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/NativeMenu.h"
#include "system/TranslateService.h"
#include "window/menu/PopupMenu.h"
#include "window/menu/Shortcut.h"
#include "window/WindowTest.h"

using Lines = std::vector<std::string>;
using Type = Platform::WindowMessage::Type;

namespace {

class MenuTest : public kvtest::WindowFixture {
 protected:
  // A command of the menu bar chosen by the user.
  static void choose(int id) {
    // The message carries the item id as its key, the same id the menu gave out on insertion; an
    // id with no callback is expected to do nothing, as the 99999 case below shows.
    Platform::WindowMessage message;
    message.type = Type::Command;
    message.key = id;
    windows().windowProc(message);
  }
  // Opens a top menu of the bar as the user does (its items are brought up to date), and closes it.
  static Lines openTopMenu(int position) {
    // The lines are read while the menu is open, after opening has refreshed its items; closing it
    // lets the next call open it afresh.
    Platform::NativeMenu& top = *windows().topMenu(position).menu;
    top.open(10, 10);
    Lines lines = kvtest::menuLines(top);
    top.close();
    return lines;
  }
  // Names noted by commands of the bar as they run, in order, for comparison at the end of a test.
  std::vector<std::string> ran;
};

}  // namespace

TEST_F(MenuTest, APopupMenuRunsTheChosenItemAfterItCloses) {
  std::vector<std::string> order;
  bool runningSeen = false;
  {
    Window::PopupMenu popup;
    // a's callback records whether the popup reports a command as running while it runs; the flag
    // is checked after the popup is gone.
    const Window::MenuItem a = popup.insertItem(L"a", [&] {
      order.push_back("a");
      runningSeen = Window::PopupMenu::isCommandRunning();
    });
    popup.insertSeparator();
    Window::BaseMenu sub(popup, L"sub");
    const Window::MenuItem b = sub.insertItem(L"b", [&] { order.push_back("b"); });
    // c is the item as setRadioItem hands it back, and its menu and id are then used to check it.
    const Window::MenuItem c = popup.setRadioItem(popup.insertItem(L"c", [&] { order.push_back("c"); }));
    c.menu->checkItem(c.id, true);
    // One root: consecutive ids from 40000, the sub-menu's included.
    EXPECT_EQ(a.id, 40000);
    EXPECT_EQ(b.id, 40001);
    EXPECT_EQ(c.id, 40002);
    // The sub-menu sits at position 2, after a at 0 and the separator at 1.
    EXPECT_EQ(popup.getSubMenuPosition(sub), 2);

    // Each show asks the prompt once; chooseMenuItem answers with the id of the item at that path
    // in the native menu, here b inside sub.
    prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"sub/b"); };
    popup.show([&] { order.push_back("closed"); });
    prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"a"); };
    popup.show([&] { order.push_back("closed"); });
    prompt.chooseMenuItem = nullptr;  // closed without a choice
    popup.show([&] { order.push_back("closed"); });
  }
  // For each show the close callback runs before the chosen item's callback, and the third show,
  // with no choice, only closes.
  EXPECT_EQ(order, (Lines{"closed", "b", "closed", "a", "closed"}));
  // runningSeen shows the flag was set during a's callback, and the next check shows it is cleared
  // once the command has returned.
  EXPECT_TRUE(runningSeen);
  EXPECT_FALSE(Window::PopupMenu::isCommandRunning());
  ASSERT_EQ(prompt.menus.size(), 3u);
  // The first recorded menu shows the line format: "-" for the separator, the sub-menu's item
  // indented by two spaces, and both of c's states.
  EXPECT_EQ(prompt.menus[0], (Lines{"a", "-", "sub >", "  b", "c [checked] [radio]"}));

  // A new popup starts its ids at 40000 again.
  Window::PopupMenu next;
  EXPECT_EQ(next.insertItem(L"x", [] {}).id, 40000);
}

TEST_F(MenuTest, OpeningAMenuOfTheBarAsksItsEnablersCheckersAndTextProviders) {
  Window::WindowMenu& edit = windows().topMenu(1);
  int asked = 0;
  bool canUndo = false, snapping = true;
  const Window::MenuItem undo = edit.insertItem(L"元に戻す", [&] { ran.push_back("undo"); });
  const Window::MenuItem snap = edit.insertItem(L"スナップ", [&] { ran.push_back("snap"); });
  const Window::MenuItem title = edit.insertItem(L"title", [] {});
  // The enabler counts its calls, so asked shows it is consulted once per opening of the menu.
  windows().setItemEnabler(undo, [&] { return ++asked, canUndo; });
  windows().setItemEnabler(undo, [] { return true; });  // a second one is ignored
  windows().setItemChecker(snap, [&] { return snapping; });
  // The key text is set on the native item and still follows the name that the text provider
  // supplies on both openings.
  Window::setItemKeyText(title.menu, title.id, L"Ctrl+T");
  std::wstring name = L"first";
  windows().setItemTextProvider(title, [&] { return name; });

  // On the first opening canUndo is false, so undo is grey; snapping is true, so snap is checked;
  // title shows name's current value.
  EXPECT_EQ(openTopMenu(1), (Lines{"元に戻す [grey]", "スナップ [checked]", "first | Ctrl+T"}));
  EXPECT_EQ(asked, 1);
  canUndo = true;
  snapping = false;
  name = L"second";
  EXPECT_EQ(openTopMenu(1), (Lines{"元に戻す", "スナップ", "second | Ctrl+T"}));
  EXPECT_EQ(asked, 2);

  // choose sends the ids straight to the window procedure, so the commands run without the menu
  // being open.
  choose(undo.id);
  choose(snap.id);
  choose(99999);  // no callback: nothing
  EXPECT_EQ(ran, (Lines{"undo", "snap"}));
}

TEST_F(MenuTest, TheBarHasItsFiveTopMenusWhichAnExportsLockGreys) {
  Platform::NativeMenu& bar = *windows().menu;
  EXPECT_TRUE(bar.isBar());
  EXPECT_EQ(kvtest::menuLines(bar), (Lines{"ファイル >", "編集 >", "表示 >", "設定 >", "その他 >"}));
  const Window::MenuItem item = windows().topMenu(0).insertItem(L"x", [&] { ran.push_back("x"); });
  // Disabling the window greys every top menu of the bar; the item inside the first one keeps its
  // own plain state.
  windows().setWindowEnabled(false, {});
  EXPECT_EQ(kvtest::menuLines(bar),
            (Lines{"ファイル [grey] >", "  x", "編集 [grey] >", "表示 [grey] >", "設定 [grey] >", "その他 [grey] >"}));
  choose(item.id);  // locked: swallowed
  // Once the window is enabled again, the grey is lifted and the same id now runs, so ran holds x
  // only once.
  windows().setWindowEnabled(true);
  EXPECT_EQ(kvtest::menuLines(bar)[0], "ファイル >");
  choose(item.id);
  EXPECT_EQ(ran, (Lines{"x"}));
}

TEST_F(MenuTest, ItemListsAreRefilledNumberedWhenTheirMenuOpens) {
  Window::WindowMenu& file = windows().topMenu(0);
  Window::BaseMenu recent(file, L"最近使ったファイル");
  std::vector<std::wstring> texts;
  std::vector<int> chosen;
  Window::WindowMenu::ItemList& list =
      file.addItemList(recent, 3, [&] { return texts; }, [&](int index) { chosen.push_back(index); });
  // With texts empty, the sub-menu shows no entries.
  EXPECT_EQ(openTopMenu(0), (Lines{"最近使ったファイル >"}));
  texts = {L"a.kvp2", L"b.kvp2", L"c.kvp2", L"d.kvp2"};  // one more than reserved: left out
  // Entries are numbered from &1, and of four texts only the three reserved slots are shown.
  EXPECT_EQ(openTopMenu(0), (Lines{"最近使ったファイル >", "  &1 a.kvp2", "  &2 b.kvp2", "  &3 c.kvp2"}));
  // firstId + 2 is the third entry, so the callback gets index 2.
  choose(list.firstId + 2);
  EXPECT_EQ(chosen, (std::vector<int>{2}));

  // A fixed list is filled once, unnumbered, and its entries become keyboard commands.
  System::Service<Window::Shortcut>::acquire();
  Window::BaseMenu scenes(file, L"シーン");
  texts = {L"Root", L"Scene 1"};
  Window::WindowMenu::ItemList& fixed = file.addItemList(scenes, 2, [&] { return texts; }, [&](int i) {
    chosen.push_back(10 + i);
  });
  // setItemList fills the fixed list now; later changes to texts reach only the numbered list,
  // which shows "changed" while the scenes keep Root and Scene 1.
  fixed.setItemList(file);
  texts = {L"changed"};
  EXPECT_EQ(openTopMenu(0), (Lines{"最近使ったファイル >", "  &1 changed", "シーン >", "  Root", "  Scene 1"}));
  auto& entries = System::Service<Window::Shortcut>::get()->entries;
  ASSERT_EQ(entries.size(), 2u);
  // The entry is named by the top menu's title, a colon and the entry text, and its command id is
  // the list's id for that slot.
  EXPECT_EQ(entries[1].name, L"ファイル:Scene 1");
  EXPECT_EQ(entries[1].commandId, fixed.firstId + 1);
  System::Service<Window::Shortcut>::release();
}

TEST_F(MenuTest, ALanguageChangeRebuildsTheMenusAndTheirCommandsInTheNewLanguage) {
  System::Service<Window::Shortcut>::acquire();
  auto& shortcuts = *System::Service<Window::Shortcut>::get();
  int builds = 0;
  for (int i = 0; i < Window::WindowMenuManager::kTopMenuCount; ++i) {
    // Only the first top menu's build inserts an item, an Open item with Ctrl+O as its default
    // key, plus an enabler for it.
    windows().topMenu(i).build = [&, i](Window::WindowMenu& menu) {
      if (i != 0) return;
      ++builds;
      const Window::MenuItem open = menu.setShortcut(menu.insertItem(L"開く", [] {}), Window::Shortcut::kCtrl | 'O');
      windows().setItemEnabler(open, [] { return false; });
    };
  }
  // rebuildMenus runs the builds, so one shortcut entry exists, named from the untranslated title
  // and caption.
  windows().rebuildMenus();
  ASSERT_EQ(shortcuts.entries.size(), 1u);
  EXPECT_EQ(shortcuts.entries[0].name, L"ファイル:開く");

  System::Service<Translate::TranslateService>::acquire();
  auto& translate = *System::Service<Translate::TranslateService>::get();
  translate.menu.map[L"ファイル"] = L"File";
  translate.menu.map[L"開く"] = L"Open";
  // Translation applies only while active is set, so it is switched on just around reloadLanguage.
  Translate::TranslateService::active = true;
  windows().reloadLanguage();
  Translate::TranslateService::active = false;

  // builds is 2: one call from rebuildMenus and one from the reload.
  EXPECT_EQ(builds, 2);
  ASSERT_EQ(shortcuts.entries.size(), 1u);  // the old command went with its item
  EXPECT_EQ(shortcuts.entries[0].name, L"File:Open");
  // After the reload only the new Open item's enabler is registered.
  EXPECT_EQ(windows().enablers.size(), 1u);
  const Lines lines = kvtest::menuLines(*windows().menu);
  // The bar's first two lines show the translated title and item, with the key text after the
  // item.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 2), (Lines{"File >", "  Open | Ctrl+O"}));
  System::Service<Translate::TranslateService>::release();
  System::Service<Window::Shortcut>::release();
}
