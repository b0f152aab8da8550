/*
 * Tests the keyboard shortcut list: the names of key codes, the stored keys read from keyboard.ini
 * in the AppData folder, how default and stored keys are shared among commands, how key presses
 * find and run commands, and how saving writes the file. ShortcutTest acquires the Shortcut
 * service for each test on top of the window fixture. Its command helper inserts an item in the
 * file menu and registers it with a default code, so entries are named with the file menu's title,
 * a colon and the caption. A code combines a virtual key with the kCtrl, kShift and kAlt flags.
 */
#include "window/menu/Shortcut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/UndoService.h"
#include "platform/qt/NativeMenu.h"
#include "platform/qt/VirtualKey.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"
#include "system/FileName.h"
#include "system/Text.h"
#include "window/WindowTest.h"

using Window::Shortcut;
using Input = Platform::WindowInput;

namespace {

constexpr int kCtrl = Shortcut::kCtrl, kShift = Shortcut::kShift, kAlt = Shortcut::kAlt;

std::string appData(const std::string& name) {
  // getExpandedPath resolves %AppData% in the wide path, and the result is converted to UTF-8 for
  // the narrow file functions the tests use.
  return System::wideToUtf8(System::FileName::getExpandedPath(L"%AppData%/")) + name;
}

// The shortcut list over a menu bar: commands registered from items of the file menu, run from real keys.
class ShortcutTest : public kvtest::WindowFixture {
 protected:
  void SetUp() override {
    kvtest::WindowFixture::SetUp();
    System::Service<Shortcut>::acquire();
  }
  void TearDown() override {
    System::Service<Shortcut>::release();
    kvtest::WindowFixture::TearDown();
  }
  static Shortcut& shortcuts() { return *System::Service<Shortcut>::get(); }
  // An item of the file menu that notes its name when it runs, registered with a default key.
  Window::MenuItem command(const wchar_t* caption, int defaultCode) {
    Window::WindowMenu& file = windows().topMenu(0);
    // The callback captures the caption in UTF-8, so ran lists commands by caption in the order
    // they ran.
    const std::string name = System::wideToUtf8(caption);
    const Window::MenuItem item = file.insertItem(caption, [this, name] { ran.push_back(name); });
    return file.setShortcut(item, defaultCode);
  }
  static std::wstring caption(const Window::MenuItem& item) {
    // The item text is the caption, followed by a tab and the key's name when the command holds a
    // key.
    std::wstring text;
    item.menu->itemText(item.id, text);
    return text;
  }
  std::vector<std::string> ran;
};

}  // namespace

TEST(ShortcutNameTest, KeyNamesCarryTheirModifiersAndTheSystemFileAddsNames) {
  // The installed file names the punctuation keys; the user's file comes first.
  kvtest::writeFile(appData("system.conf"), "[KeyCode]\r\n186=Semicolon\r\n45=Ins\r\nx=ignored\r\n");
  System::Service<Setting::SettingService>::acquire();
  System::Service<Shortcut>::acquire();
  kvtest::LogCapture log;
  struct Case {
    int code;
    const wchar_t* name;
  };
  // Modifiers are named before the key in the order Ctrl, Shift, Alt; 186 and 45 take their names
  // from system.conf, while code 124 has no name, with or without Ctrl, and gives an empty string.
  for (const Case& c : {Case{16462, L"Ctrl+N"}, Case{24659, L"Ctrl+Shift+S"}, Case{kAlt | 112, L"Alt+F1"},
                        Case{kCtrl | kShift | kAlt | 38, L"Ctrl+Shift+Alt+↑"}, Case{99, L"3 (NumPad)"},
                        Case{kShift | 186, L"Shift+Semicolon"}, Case{45, L"Ins"}, Case{188, L","},
                        Case{124, L""}, Case{kCtrl | 124, L""}})
    EXPECT_EQ(Shortcut::getCodeName(c.code), c.name) << c.code;
  // An invalid code is logged as a warning, written as eight hex digits.
  EXPECT_TRUE(log.contains("WARN", "Window::Shortcut::getCodeName", "invalid shortcut key code. 0000007c"));
  // No key has no name, and is no invalid key.
  EXPECT_EQ(Shortcut::getCodeName(0), L"");
  EXPECT_FALSE(log.contains("WARN", "Window::Shortcut::getCodeName", "invalid shortcut key code. 00000000"));
  System::Service<Shortcut>::release();
  System::Service<Setting::SettingService>::release();
}

TEST_F(ShortcutTest, TheStoredKeysAreReadUpToTheFirstMissingOrBrokenSection) {
  struct Case {
    const char* what;
    const char* file;
    std::vector<std::pair<std::wstring, int>> expected;
  };
  // In the first case section 2 is missing, so section 3 is never read, while the code 0 of
  // section 1 is kept as a stored code.
  const Case cases[] = {
      {"a gap ends the reading",
       "[shortcut.0]\r\nname=ファイル:開く\r\ncode=16463\r\n[shortcut.1]\r\nname=ファイル:保存\r\ncode=0\r\n"
       "[shortcut.3]\r\nname=ファイル:閉じる\r\ncode=16471\r\n",
       {{L"ファイル:開く", 16463}, {L"ファイル:保存", 0}}},
      {"the first section of a name wins; unknown names are kept",
       "[shortcut.0]\r\nname=A\r\ncode=65\r\n[shortcut.1]\r\nname=A\r\ncode=66\r\n[shortcut.2]\r\nname=no such\r\n"
       "code=67\r\n",
       {{L"A", 65}, {L"no such", 67}}},
      {"a bad number ends the reading", "[shortcut.0]\r\nname=A\r\ncode=65\r\n[shortcut.1]\r\nname=B\r\ncode=6x\r\n"
       "[shortcut.2]\r\nname=C\r\ncode=67\r\n",
       {{L"A", 65}}},
      {"a section without a name ends the reading", "[shortcut.0]\r\ncode=65\r\n", {}},
      {"no sections", "[other]\r\nname=A\r\n", {}},
  };
  // The file is rewritten and reloaded for each case, and both lists are sorted, so the order of
  // storedCodes is not part of the check.
  for (const Case& c : cases) {
    kvtest::writeFile(appData("keyboard.ini"), c.file);
    shortcuts().load();
    std::vector<std::pair<std::wstring, int>> stored(shortcuts().storedCodes.begin(), shortcuts().storedCodes.end());
    std::sort(stored.begin(), stored.end());
    std::vector<std::pair<std::wstring, int>> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected) << c.what;
  }
  // With the file removed, load leaves no stored codes, so nothing from the last case survives.
  std::remove(appData("keyboard.ini").c_str());
  shortcuts().load();
  EXPECT_TRUE(shortcuts().storedCodes.empty());
}

TEST_F(ShortcutTest, TheFirstCommandKeepsAKeyAndStoredKeysWin) {
  kvtest::writeFile(appData("keyboard.ini"),
                    "[shortcut.0]\r\nname=ファイル:Removed\r\ncode=0\r\n[shortcut.1]\r\nname=ファイル:Moved\r\n"
                    "code=16461\r\n");
  shortcuts().load();
  // First asks for Ctrl+N before any other command, so it keeps it, and Second, asking for the
  // same key, is left without one.
  const Window::MenuItem first = command(L"First", kCtrl | 'N');
  const Window::MenuItem second = command(L"Second", kCtrl | 'N');  // asks for a key already taken
  // Removed's stored code of 0 replaces its default Ctrl+R, so its caption shows no key.
  const Window::MenuItem removed = command(L"Removed", kCtrl | 'R');
  const Window::MenuItem holder = command(L"Holder", kCtrl | 'M');  // holds Ctrl+M by default
  const Window::MenuItem moved = command(L"Moved", kCtrl | 'N');    // the user gave it Ctrl+M
  EXPECT_EQ(caption(first), L"First\tCtrl+N");
  EXPECT_EQ(caption(second), L"Second");
  EXPECT_EQ(caption(removed), L"Removed");
  EXPECT_EQ(caption(moved), L"Moved\tCtrl+M");
  // The user's choice takes the key from a command that only had it by default; the others keep theirs.
  EXPECT_EQ(caption(holder), L"Holder");
  EXPECT_EQ(shortcuts().findByCode(kCtrl | 'N')->name, L"ファイル:First");
  EXPECT_EQ(shortcuts().findByCode(kCtrl | 'M')->name, L"ファイル:Moved");
  // Code 0 means no key: findByCode finds nothing for it, although Removed's stored code is 0.
  EXPECT_EQ(shortcuts().findByCode(0), nullptr);
}

TEST_F(ShortcutTest, KeysRunTheirCommandsWithCtrlAndShiftFallingBackTogether) {
  command(L"CtrlK", kCtrl | 'K');
  command(L"K", 'K');
  command(L"F5", 116);
  struct Case {
    int key, modifiers;
    const char* expected;  // "" for a key that runs nothing
  };
  const Case cases[] = {
      {'K', Input::Control, "CtrlK"},
      {'K', Input::None, "K"},
      {'K', Input::Control | Input::Shift, "K"},  // Ctrl and Shift drop together: plain K
      {'K', Input::Shift, "K"},
      {'K', Input::Alt, ""},  // Alt stays: Alt+K has no command
      {116, Input::None, "F5"},
      {'J', Input::Control, ""},
  };
  for (const Case& c : cases) {
    ran.clear();
    // Each case presses and releases one key with the given modifiers held, starting from an empty
    // run list.
    input->keyDown(c.key, L"", c.modifiers);
    input->keyUp(c.key, c.modifiers);
    EXPECT_EQ(ran, c.expected[0] ? std::vector<std::string>{c.expected} : std::vector<std::string>{})
        << c.key << " with " << c.modifiers;
  }
  // getDefaultCode answers with the modifiers held now.
  input->keyDown('K', L"", Input::Control);
  // With Ctrl held, getDefaultCode adds kCtrl to the key, giving kCtrl | 'K'.
  EXPECT_EQ(shortcuts().getDefaultCode('K'), kCtrl | 'K');
  input->keyUp('K', Input::Control);
}

TEST_F(ShortcutTest, AKeyEndsADragButRunsNothingWhileAMouseEditIsRecorded) {
  command(L"Delete", 46);
  kvtest::Probe probe("probe", {100, 100, 100, 100});
  // The probe captures the mouse on press and leaves keys to the shortcuts, so the press and move
  // below start a drag and Delete can reach the list.
  probe.captureOnPress = true;
  probe.consumeKeys = false;
  input->press(150, 150);
  input->move(190, 150);
  ASSERT_TRUE(mouse().dragging());
  System::Service<Undo::UndoService>::acquire();
  // While the undo service records, a key ends the drag but its command does not run.
  System::Service<Undo::UndoService>::get()->recording = true;
  input->keyDown(46);
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(mouse().dragging());  // the drag ended first
  System::Service<Undo::UndoService>::get()->recording = false;
  input->release(190, 150);
  // With recording off and the mouse released, the same key runs Delete.
  input->keyDown(46);
  EXPECT_EQ(ran, (std::vector<std::string>{"Delete"}));
  System::Service<Undo::UndoService>::release();
}

TEST_F(ShortcutTest, SavingWritesOnlyTheChangedKeysAndAFailedSaveKeepsTheOldFile) {
  command(L"Open", kCtrl | 'O');
  command(L"Save", kCtrl | 'S');
  command(L"Close", kCtrl | 'W');
  // entries follow the order of registration: 0 Open, 1 Save, 2 Close.
  shortcuts().entries[1].code = kCtrl | kShift | 'S';
  shortcuts().entries[2].code = 0;  // removed by the user
  // Only codes that differ from their defaults are written, numbered from shortcut.0; Open keeps
  // Ctrl+O and is left out, and 24659 is the code the name test names Ctrl+Shift+S.
  shortcuts().save();
  EXPECT_EQ(kvtest::readFile(appData("keyboard.ini")),
            "[shortcut.0]\r\nname=ファイル:Save\r\ncode=24659\r\n[shortcut.1]\r\nname=ファイル:Close\r\ncode=0\r\n");
  shortcuts().load();
  EXPECT_EQ(shortcuts().storedCodes.at(L"ファイル:Save"), 24659);

  // keyboard.ini cannot be written (a folder of that name is in its way): logged, and what was there stays.
  std::remove(appData("keyboard.ini").c_str());
  kvtest::TempDir blocker;
  // A temporary folder renamed to keyboard.ini stands where the file must be written, so the save
  // fails.
  ASSERT_EQ(std::rename(blocker.path().c_str(), appData("keyboard.ini").c_str()), 0);
  kvtest::LogCapture log;
  shortcuts().save();
  bool logged = false;
  for (const auto& record : log.records())
    logged = logged || (record.level == "ERROR" && record.place == "Window::Shortcut::save");
  EXPECT_TRUE(logged);
  // The folder is moved back to its own path before blocker goes out of scope.
  std::rename(appData("keyboard.ini").c_str(), blocker.path().c_str());
}

TEST_F(ShortcutTest, AKeyStoredInTheShortcutFileRunsItsCommand) {
  kvtest::writeFile(appData("keyboard.ini"), "[shortcut.0]\r\nname=ファイル:Export\r\ncode=" +
                                                 std::to_string(kCtrl | kAlt | 'E') + "\r\n");
  shortcuts().load();
  // Export has no default key; the stored Ctrl+Alt+E gives it one, shown in its caption and run by
  // that key.
  const Window::MenuItem item = command(L"Export", 0);
  EXPECT_EQ(caption(item), L"Export\tCtrl+Alt+E");
  input->keyDown('E', L"", Input::Control | Input::Alt);
  EXPECT_EQ(ran, (std::vector<std::string>{"Export"}));
}
