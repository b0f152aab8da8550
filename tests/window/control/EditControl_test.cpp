/*
 * Tests EditControl through real key and mouse input on the control fixture. makeBox builds a box
 * and focuses it with a click, while setText writes text, caret and selection straight into the
 * box and refreshes its layout and scroll. key() sends a key down and up together with the text a
 * platform would deliver, such as the control character of a Ctrl+letter. Clipboard reads and
 * writes go to the fixture's TestClipboard, which can be made to throw, and message boxes and
 * context menus go to the ScriptedPrompt. Caret blinking runs on the manual clock.
 */
#include "window/control/EditControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/qt/VirtualKey.h"
#include "system/ErrorReport.h"
#include "window/MessageBoxes.h"
#include "window/control/ControlTest.h"

using Key = Platform::VirtualKey;
using Input = Platform::WindowInput;

namespace {

// changes counts onChange calls; tests reset it before the edit they measure.
class EditControlTest : public kvtest::ControlFixture {
 protected:
  // A one-line box at (100, 100), 300 x 30, focused by a click.
  std::unique_ptr<Control::EditControl> makeBox(int height = 30) {
    auto box = std::make_unique<Control::EditControl>(*area, 100, 300);
    box->specY = 100;
    box->specH = height;
    box->updateRect();
    box->onChange = [this](Control::EditControl&) { ++changes; };
    // The click at (110, 110) falls inside the box and focuses it; the pointer then moves off so
    // the box is no longer hovered.
    input->move(110, 110);
    input->click(110, 110);
    input->move(600, 500);
    return box;
  }
  // Anchor equals caret and the selection is empty, so a following Shift move extends from the
  // caret; layout and scroll are refreshed because the fields were written directly.
  void setText(Control::EditControl& box, const std::wstring& text, int caret) {
    box.text = text;
    box.caret = caret;
    box.anchor = caret;
    box.selectionStart = box.selectionEnd = 0;
    box.updateTextLayout();
    box.updateScroll();
  }
  void key(int code, int modifiers = Input::None, const std::wstring& text = L"") {
    input->keyDown(code, text, modifiers);
    input->keyUp(code, modifiers);
  }
  void typeChar(char32_t c, int modifiers = Input::None) {
    // Only a key down with code 0, carrying the character as text, so the box sees typed text
    // without a key code.
    input->keyDown(0, std::wstring(1, static_cast<wchar_t>(c)), modifiers);
  }
  int changes = 0;
};

}  // namespace

TEST_F(EditControlTest, PastingNormalisesLineBreaksAndFiltersByThePattern) {
  auto box = makeBox();
  ASSERT_TRUE(box->focused);
  clipboard.setText(L"a\r\nb\rc");
  key('V', Input::Control, L"\x16");
  // Both "\r\n" and a lone "\r" become "\n", giving five characters with the caret after them.
  EXPECT_EQ(box->text, L"a\nb\nc");
  EXPECT_EQ(box->caret, 5);

  setText(*box, L"", 0);
  box->inputPattern = std::wregex(L"[0-9+-.]");
  clipboard.setText(L"1a2.5x");
  key('V', Input::Control, L"\x16");
  // The pattern is tested per character: from "1a2.5x" only "1", "2", "." and "5" pass.
  EXPECT_EQ(box->text, L"12.5");
  // A refused letter typed over a selection still removes the selection.
  box->selectionStart = 1;
  box->selectionEnd = 3;
  typeChar(U'q');
  EXPECT_EQ(box->text, L"15");
}

TEST_F(EditControlTest, SelectAllKeepsTheCaretAndShiftExtendsFromTheOldAnchor) {
  auto box = makeBox();
  setText(*box, L"hello world", 3);
  key('A', Input::Control, L"\x01");
  EXPECT_EQ(box->selectionStart, 0);
  EXPECT_EQ(box->selectionEnd, 11);
  EXPECT_EQ(box->caret, 3);
  // Shift+Right starts from the kept anchor at 3, not from the select-all range, giving 3..4.
  key(Key::Right, Input::Shift);
  EXPECT_EQ(box->caret, 4);
  EXPECT_EQ(box->selectionStart, 3);
  EXPECT_EQ(box->selectionEnd, 4);
}

TEST_F(EditControlTest, EditingKeysFollowTheirRules) {
  auto box = makeBox(80);
  struct Case {
    const char* what;
    std::wstring text;
    int caret;
    int key;
    int modifiers;
    std::wstring typed;
    std::wstring expected;
    int expectedCaret;
  };
  // Example for ctrl+delete: in "ab cd\nef" with the caret at 1 it removes "b cd" but stops at the
  // line feed.
  const Case cases[] = {
      {"backspace at the start changes nothing", L"abc", 0, Key::Back, Input::None, L"\b", L"abc", 0},
      {"ctrl+delete deletes to the line end", L"ab cd\nef", 1, Key::Delete, Input::Control, L"", L"a\nef", 1},
      {"delete removes the next character", L"abc", 1, Key::Delete, Input::None, L"", L"ac", 1},
      {"enter inserts a line feed", L"ab", 1, Key::Return, Input::None, L"\r", L"a\nb", 2},
      {"ctrl+z does nothing", L"ab", 1, 'Z', Input::Control, L"\x1a", L"ab", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setText(*box, c.text, c.caret);
    // Reset for each case so a failing case does not disturb the next.
    changes = 0;
    key(c.key, c.modifiers, c.typed);
    EXPECT_EQ(box->text, c.expected);
    EXPECT_EQ(box->caret, c.expectedCaret);
  }
  // Backspace at index 0 still reports an edit.
  setText(*box, L"abc", 0);
  changes = 0;
  key(Key::Back, Input::None, L"\b");
  EXPECT_EQ(changes, 1);
}

TEST_F(EditControlTest, UpAndDownStopAtTheFirstAndLastLine) {
  auto box = makeBox(120);
  // Lines cover indices 0-5, 6-12 and 13-18; 18 is the text length.
  setText(*box, L"first\nsecond\nthird", 2);
  key(Key::Up);
  EXPECT_EQ(box->caret, 2);
  key(Key::Down);
  EXPECT_GE(box->caret, 6);  // on "second"
  EXPECT_LE(box->caret, 12);
  key(Key::Down);
  const int onLast = box->caret;
  EXPECT_GE(onLast, 13);
  key(Key::Down);
  EXPECT_EQ(box->caret, onLast);
  key(Key::Home);
  EXPECT_EQ(box->caret, 13);
  key(Key::End, Input::Control);
  EXPECT_EQ(box->caret, 18);
}

TEST_F(EditControlTest, ADoubleClickSelectsTheWordAndAnotherQuickClickTheLine) {
  auto box = makeBox();
  setText(*box, L"alpha beta,gamma", 0);
  // Find the x of the middle of "beta" by hit tests of the box itself.
  int x = 0;
  for (int px = 0; px < 300; ++px) {
    // Index 8 lies inside "beta" (6..10); y = 15 is the middle of the 30-pixel box.
    if (box->getTextPosition(px, 15) == 8) {
      x = px;
      break;
    }
  }
  ASSERT_GT(x, 0);
  input->move(100 + x, 115);
  input->click(100 + x, 115);
  // Two quick clicks select "beta" only, as the comma ends the word before "gamma".
  input->click(100 + x, 115);
  EXPECT_EQ(box->selectionStart, 6);
  EXPECT_EQ(box->selectionEnd, 10);
  // A third quick press counts as a double click again, on the word already selected.
  input->click(100 + x, 115);
  EXPECT_EQ(box->selectionStart, 0);
  EXPECT_EQ(box->selectionEnd, 16);
}

TEST_F(EditControlTest, TabMovesThroughTheGroupSkippingHiddenMembers) {
  auto first = makeBox();
  Control::EditControl second(*area, 100, 300);
  Control::EditControl third(*area, 100, 300);
  // One shared list makes the three boxes one group; Tab focus moves through it.
  auto group = std::make_shared<Control::EditFocusGroup::List>();
  first->setGroup(group);
  second.setGroup(group);
  third.setGroup(group);
  // The hidden middle member is skipped, so Tab goes from first to third and Shift+Tab back.
  second.visible = false;
  key(Key::Tab, Input::None, L"\t");
  EXPECT_TRUE(third.focused);
  EXPECT_FALSE(first->focused);
  key(Key::Tab, Input::Shift, L"\t");
  EXPECT_TRUE(first->focused);
  // The tab moved focus and was not typed into the text.
  EXPECT_EQ(first->text, L"");

  // A lone member does not take the tab; without a group a tab is typed.
  Control::EditControl lone(*area, 100, 300);
  lone.setGroup(std::make_shared<Control::EditFocusGroup::List>());
  lone.setFocus(true);
  // false: a group of one refuses the tab, leaving it to whatever comes after.
  EXPECT_FALSE(lone.procChar(9));
  Control::EditControl plain(*area, 100, 300);
  plain.setFocus(true);
  EXPECT_TRUE(plain.procChar(9));
  EXPECT_EQ(plain.text, L"\t");
}

TEST_F(EditControlTest, ShortTextsAreCentredAndLongOnesKeepTheCaretInViewWithAMargin) {
  auto box = makeBox();
  box->centerHorizontally = true;
  box->centerVertically = true;
  setText(*box, L"ab", 2);
  // A negative scroll shifts short text right; the value is half the gap between the text width
  // and a 292-pixel view.
  EXPECT_LT(box->scrollX, 0);
  EXPECT_EQ(box->scrollX, (box->textWidth - 292) / 2);

  box->centerHorizontally = box->centerVertically = false;
  setText(*box, L"", 0);
  // Eighty "w" characters overflow the 300-pixel box, so the view scrolls.
  for (int i = 0; i < 80; ++i) typeChar(U'w');
  EXPECT_GT(box->scrollX, 0);
  const int f = static_cast<int>(std::ceil(box->textFormat->get()->fontSize()));
  // Margin is the smaller of a quarter of the width (75) and two font sizes; for a size of 12 it
  // is 24, leaving 12 pixels after the text end.
  const int margin = std::min(300 / 4, 2 * f);
  // At the end of the text the view leaves half the margin after it.
  EXPECT_EQ(box->textWidth - box->scrollX, 292 - margin / 2);
  // Going back to the start scrolls so that the caret keeps the whole margin, until the text starts.
  key(Key::Home);
  EXPECT_EQ(box->scrollX, 0);
}

TEST_F(EditControlTest, ACutWhoseCopyFailsKeepsTheText) {
  // An error report that shows message boxes through the prompt; uninstalled at the end so later
  // tests are unaffected.
  Dialog::installErrorReport();
  auto box = makeBox();
  setText(*box, L"keep me", 7);
  box->selectionStart = 0;
  box->selectionEnd = 4;
  clipboard.failing = true;
  // The copy throws, so the cut removes nothing and one message box explains it.
  key('X', Input::Control, L"\x18");
  EXPECT_EQ(box->text, L"keep me");
  ASSERT_EQ(prompt.shown.size(), 1u);  // the user is told why
  clipboard.failing = false;
  box->selectionStart = 0;
  box->selectionEnd = 5;
  // With the clipboard working again, "keep " goes to the clipboard and "me" remains.
  key('X', Input::Control, L"\x18");
  EXPECT_EQ(box->text, L"me");
  EXPECT_EQ(clipboard.value, L"keep ");
  System::ErrorReport::install(nullptr, nullptr);
}

TEST_F(EditControlTest, TheCaretBlinksOnlyWhileTheBoxIsFocused) {
  auto box = makeBox();
  typeChar(U'a');
  const bool before = box->caretVisible;
  // Advancing one blink time fires the caret timer once, which flips visibility.
  clock.advance(System::Service<Setting::SettingService>::get()->metrics().caretBlinkTime);
  EXPECT_NE(box->caretVisible, before);
  box->setFocus(false);
  EXPECT_FALSE(clock.running(box->caretTimer));
}

TEST_F(EditControlTest, PastingAMegabyteOfTextKeepsEveryCharacter) {
  auto box = makeBox();
  // 1,048,576 characters with a tab and a control character inside; with no pattern all of them
  // are kept and the caret ends after the last.
  std::wstring big(1 << 20, L'x');
  big[1000] = L'\t';
  big[2000] = L'\x01';
  clipboard.setText(big);
  key('V', Input::Control, L"\x16");
  EXPECT_EQ(box->text.size(), big.size());
  EXPECT_EQ(box->caret, static_cast<int>(big.size()));
}

TEST_F(EditControlTest, TheContextMenuOffersWhatTheSelectionAllowsAndSendsItsCharacter) {
  auto box = makeBox();
  box->rightClickMenu = true;
  box->setFocus(true);
  setText(*box, L"copy this", 9);
  // The chooser answers the popup with the id of the caption path, as menuItemId finds it.
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"すべてを選択"); };
  input->move(120, 110);
  // A right press and release on the focused box opens the context menu, which the prompt records
  // as lines.
  input->press(120, 110, Input::Right);
  input->release(120, 110, Input::Right);
  ASSERT_EQ(prompt.menus.size(), 1u);
  // With the caret at 9 and nothing selected only two items are offered; the chosen item leaves
  // selectionEnd at 9.
  EXPECT_EQ(prompt.menus[0], (std::vector<std::string>{"貼り付け", "すべてを選択"}));
  EXPECT_EQ(box->selectionEnd, 9);

  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"切り取り"); };
  // Now that the text is selected, four items are offered and the chosen one empties the box into
  // the clipboard.
  input->press(120, 110, Input::Right);
  input->release(120, 110, Input::Right);
  EXPECT_EQ(prompt.menus[1], (std::vector<std::string>{"切り取り", "コピー", "貼り付け", "削除"}));
  EXPECT_EQ(box->text, L"");
  EXPECT_EQ(clipboard.value, L"copy this");

  // An unfocused box does not take the right button.
  box->setFocus(false);
  // Mouse focus is cleared as well so no element holds focus for the press.
  mouse().changeFocus(nullptr);
  input->press(120, 110, Input::Right);
  input->release(120, 110, Input::Right);
  // Still two recorded menus: the unfocused box opened none.
  EXPECT_EQ(prompt.menus.size(), 2u);
}
