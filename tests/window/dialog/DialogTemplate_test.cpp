/*
 * Drives Dialog::DialogTemplate through scripted input. Each test registers a
 * DialogInput::whenShown callback and then calls create(0), which runs the dialog and calls the
 * callback once the window is up. The callback's typing, clicks and keys therefore decide whether
 * create returns true. The tests cover validation and its tooltip messages, the rule that Enter
 * confirms only while no OK button shows, the layout arithmetic, okMode 2, and the throwing
 * defaults of items that override neither update nor submit.
 */
#include "window/dialog/DialogTemplate.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/VirtualKey.h"
#include "window/ToolTips.h"
#include "window/WindowTest.h"
#include "window/dialog/DialogItemImageSize.h"
#include "window/dialog/DialogItemInteger.h"
#include "window/dialog/DialogItemListBox.h"
#include "window/dialog/DialogItemNameText.h"
#include "window/dialog/DialogItemNumber.h"
#include "window/dialog/DialogItemStatic.h"
#include "window/dialog/DialogItemText.h"

using Platform::DialogInput;
using Key = Platform::VirtualKey;

namespace {

class DialogTemplateTest : public kvtest::WindowFixture {
 protected:
  // The button with an identifier in the open dialog.
  static Platform::DialogControl* button(Platform::DialogWindow& dialog, int id) {
    for (const auto& control : dialog.controls())
      if (control->kind() == Platform::DialogControl::Kind::Button && control->id() == id) return control.get();
    return nullptr;
  }
};

}  // namespace

TEST_F(DialogTemplateTest, ADialogValidatesItsItemsAndReturnsTheirValues) {
  Dialog::DialogTemplate dialog(L"Values");
  auto* name = dialog.addItemNameText(L"名前", L"old");
  auto* count = dialog.addInteger(L"数", 5, 1, 10);
  auto* ratio = dialog.addItemNumber(L"比", 1.5, 0.0, 2.0);
  std::vector<std::wstring> tips;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    EXPECT_TRUE(dialog.showOk);
    EXPECT_EQ(ratio->control->text(), L"1.5");
    DialogInput::type(*count->control, L"x9");  // letters never reach a number field
    // The field held "5"; typing "x9" keeps only the digit and appends it, giving "59".
    EXPECT_EQ(count->control->text(), L"59");
    name->control->setText(L"a/b");
    count->control->setText(L"12abc");
    // Both the name and the count are invalid here, yet tips[0] holds only the forbidden-character
    // message: submission stops at the name, the first item, before reaching "12abc", which
    // setText placed past the typing filter.
    DialogInput::click(*button(window, Dialog::DialogTemplate::kOkId));
    tips.push_back(Window::ToolTips::text());
    name->control->setText(L"new");
    // With the name fixed, the count "12abc" is refused against its range 1 to 10, which gives the
    // second tip.
    DialogInput::click(*button(window, Dialog::DialogTemplate::kOkId));
    tips.push_back(Window::ToolTips::text());
    count->control->setText(L"7");
    // Leading and trailing blanks are accepted: the ratio reads back as 0.25.
    ratio->control->setText(L"  0.25 ");
    DialogInput::key(window, Key::Return);  // "OK" shows: Enter does nothing
    EXPECT_TRUE(Platform::DialogInput::active() == &window);
    DialogInput::click(*button(window, Dialog::DialogTemplate::kOkId));
  });
  // create returns true only after the last OK click, once every item was accepted; the two
  // earlier clicks left the dialog open.
  ASSERT_TRUE(dialog.create(0));
  ASSERT_EQ(tips.size(), 2u);
  EXPECT_EQ(tips[0], L"使用できない文字が含まれています   \\ / :*? \"'<>|%=,.");
  EXPECT_EQ(tips[1], L"値が不正です (1 - 10)");
  EXPECT_EQ(name->text, L"new");
  EXPECT_EQ(count->value, 7);
  EXPECT_DOUBLE_EQ(ratio->value, 0.25);
}

TEST_F(DialogTemplateTest, ASingleItemDialogHasNoOkAndEnterConfirms) {
  Dialog::DialogTemplate dialog(L"One");
  // The true flag makes an empty text a refusal on Enter, as the expected required-field tip
  // shows.
  auto* text = dialog.addItemText(L"", true);
  std::wstring tip;
  bool hadOk = true;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    hadOk = button(window, Dialog::DialogTemplate::kOkId) != nullptr;
    // Enter on the empty field is refused with a tooltip and the dialog stays open; after "abc" is
    // typed, the second Enter submits and closes it.
    DialogInput::key(*text->control, Key::Return);
    tip = Window::ToolTips::text();
    DialogInput::type(*text->control, L"abc");
    DialogInput::key(*text->control, Key::Return);
  });
  ASSERT_TRUE(dialog.create(0));
  EXPECT_FALSE(hadOk);
  EXPECT_EQ(tip, L"必須項目です");
  EXPECT_EQ(text->text, L"abc");
}

TEST_F(DialogTemplateTest, LayoutFollowsLabelsAndRowHeights) {
  Dialog::DialogTemplate dialog(L"Layout");
  // Neither item keeps a label, so each control spans the dialog's width less 24: 324 - 24 = 300
  // pixels.
  dialog.addItemText(L"", false)->label = nullptr;
  auto* list = dialog.addItemListBox(L"", 5);
  list->label = nullptr;
  list->addItem(L"a");
  list->addItem(L"b");
  Platform::ScreenRect textRect;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    textRect = dialog.items[0]->control->screenRect();
    EXPECT_EQ(list->control->currentIndex(), -1);  // an index outside the entries selects nothing
    DialogInput::key(window, Key::Escape);
  });
  // Escape cancels and create returns false, but width and height are already computed and can be
  // checked.
  EXPECT_FALSE(dialog.create(0));
  EXPECT_EQ(dialog.width, 324);
  EXPECT_EQ(textRect.right - textRect.left, 324 - 24);
  // The expected height is built from rowHeight as 18 + 2 × (rowHeight + 6) + rowHeight + 12, so a
  // change of row height by n moves it by 3n.
  EXPECT_EQ(dialog.height, 18 + 2 * (dialog.rowHeight + 6) + dialog.rowHeight + 12);
  EXPECT_EQ(list->index, 5);  // cancelled: nothing read back
}

TEST_F(DialogTemplateTest, OkModeTwoRemovesOkAndSubmittingStopsAtTheFirstRefusal) {
  // The title is longer than 63 characters; the window shows it cut to exactly 63.
  Dialog::DialogTemplate dialog(L"A very long title that goes on and on and on beyond sixty-three characters for sure");
  // okMode 2 hides OK even with three items, so Return on the window submits.
  dialog.okMode = 2;
  auto* first = dialog.addInteger(L"first", 1, 0, 5);
  auto* second = dialog.addInteger(L"second", 2, 0, 5);
  auto* size = dialog.addItem(std::make_unique<Dialog::DialogItemImageSize>(L"size", 640, 480, 32, 16384));
  bool hadOk = true;
  std::wstring title;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    hadOk = button(window, Dialog::DialogTemplate::kOkId) != nullptr;
    title = window.title();
    first->control->setText(L"");
    second->control->setText(L"4");
    // first is empty, so the first Return is refused, and second, a later item, is never
    // submitted: its value stays 2 although its field shows 4.
    DialogInput::key(window, Key::Return);
    EXPECT_EQ(second->value, 2);  // never submitted
    first->control->setText(L"3");
    // A height of 20 is below the image size's minimum of 32, so that item refuses with its range
    // 32 - 16384.
    size->heightControl->setText(L"20");
    DialogInput::key(window, Key::Return);
    EXPECT_EQ(Window::ToolTips::text(), L"値が不正です (32 - 16384)");
    size->heightControl->setText(L"720");
    DialogInput::key(window, Key::Return);
  });
  ASSERT_TRUE(dialog.create(0));
  EXPECT_FALSE(hadOk);
  EXPECT_EQ(title.size(), 63u);
  EXPECT_EQ(first->value, 3);
  EXPECT_EQ(second->value, 4);
  EXPECT_EQ(size->width, 640);
  EXPECT_EQ(size->height, 720);
}

TEST_F(DialogTemplateTest, ItemsWithoutAnUpdateOrACreateSayTheyAreNotImplemented) {
  // Items that override neither update nor submit throw std::runtime_error instead of doing
  // nothing.
  Dialog::DialogItemNumber number(L"n", 1.0, 0.0, 2.0);
  EXPECT_THROW(number.update(), std::runtime_error);
  Dialog::DialogItem bare(L"x");
  EXPECT_THROW(bare.submit(), std::runtime_error);
}
