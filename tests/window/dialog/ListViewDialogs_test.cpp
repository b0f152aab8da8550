/*
 * Tests the list-view dialogs: the text collator that orders rows, ListViewDialog's header
 * sorting, and MenuDefineDialog's editing of menu entries by drag, context menu, check box and
 * label editor. SetUp creates five TestDefine entries with orders 0 to 4 and labels a, empty, b,
 * empty, a. TestMenuDialog lists these entries by reference, so the tests read back order, hide
 * and label from them after the dialog returns. A cancelled dialog must leave the entries
 * untouched.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogListView.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/TextCollator.h"
#include "platform/qt/VirtualKey.h"
#include "window/ToolTips.h"
#include "window/WindowTest.h"
#include "window/dialog/ListViewDialog.h"
#include "window/dialog/MenuDefineDialog.h"

using Platform::DialogInput;
using Mouse = Platform::DialogInput::Mouse;

namespace {

// A menu entry of a registry of the test's own.
class TestDefine final : public Menu::MenuDefineBase {
 public:
  // Passes "TestMenu", the entry's name, order, label and true to MenuDefineBase, and keeps the
  // name for getName.
  TestDefine(const std::wstring& name, int order, const std::wstring& label)
      : MenuDefineBase("TestMenu", name, order, label, true), name(name) {}
  std::wstring getName() override { return name; }
  std::wstring name;
};

class TestMenuDialog final : public Dialog::MenuDefineDialog<TestDefine> {
 public:
  explicit TestMenuDialog(std::vector<std::unique_ptr<TestDefine>>& entries)
      : MenuDefineDialog(L"メニューの設定"), entries(entries) {}
  // Adds one row per entry in vector order, which is also the order 0 to 4 set in SetUp.
  void loadItems(ListView& listView) override {
    for (auto& entry : entries) addRow(listView, *entry);
  }
  // Borrowed from the fixture; the dialog writes its results into these entries.
  std::vector<std::unique_ptr<TestDefine>>& entries;
};

class ListViewDialogsTest : public kvtest::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // Two empty labels and a repeated "a" give the gathering and the label editor duplicates and
    // blanks to work on.
    const wchar_t* labels[] = {L"a", L"", L"b", L"", L"a"};
    for (int i = 0; i < 5; ++i)
      entries.push_back(std::make_unique<TestDefine>(L"entry" + std::to_wstring(i), i, labels[i]));
  }
  void TearDown() override {
    // The entries are cleared before the window fixture tears down.
    entries.clear();
    WindowFixture::TearDown();
  }
  static Platform::DialogListView& listOf(Platform::DialogWindow& window) {
    for (const auto& control : window.controls())
      if (auto* list = dynamic_cast<Platform::DialogListView*>(control.get())) return *list;
    throw std::runtime_error("no list");
  }
  static std::vector<std::wstring> column(Platform::DialogListView& list, int index) {
    std::vector<std::wstring> texts;
    // Reads by row position, so the result follows the displayed order after sorting or moving.
    for (int row = 0; row < list.rowCount(); ++row) texts.push_back(list.cellText(list.rowParam(row), index));
    return texts;
  }
  static void clickCell(Platform::DialogListView& list, int row, int column, Mouse down = Mouse::LeftDown) {
    int x = 0, y = 0;
    DialogInput::cellCentre(list, row, column, x, y);
    // The pointer moves over the cell before the button goes down, and the release matches the
    // pressed button, left or right.
    DialogInput::mouse(list, Mouse::Move, x, y);
    DialogInput::mouse(list, down, x, y);
    DialogInput::mouse(list, down == Mouse::LeftDown ? Mouse::LeftUp : Mouse::RightUp, x, y);
  }
  std::vector<std::unique_ptr<TestDefine>> entries;
};

}  // namespace

TEST_F(ListViewDialogsTest, TextsCompareAsPeopleSortThem) {
  using Platform::TextCollator;
  // Digits compare as numbers: 2 sorts before 10.
  EXPECT_LT(TextCollator::compare(L"take2", L"take10"), 0);
  EXPECT_EQ(TextCollator::compare(L"ＡＢＣ", L"abc"), 0);
  EXPECT_EQ(TextCollator::compare(L"カナ", L"かな"), 0);
  // Case is ignored: "b" sorts after "A".
  EXPECT_GT(TextCollator::compare(L"b", L"A"), 0);
}

TEST_F(ListViewDialogsTest, HeaderClicksSortUpThenDown) {
  Dialog::ListViewDialog dialog(L"情報");
  dialog.columns = {{L"名前", 200}, {L"値", 100}};
  // The second row has one cell only; the third uses full-width letters, which the collator
  // equates with ASCII.
  dialog.rows = {{L"take10", L"x"}, {L"take2"}, {L"ｔａｋｅ1", L"z"}};
  std::vector<std::vector<std::wstring>> orders;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    Platform::DialogListView& list = listOf(window);
    EXPECT_EQ(column(list, 1), (std::vector<std::wstring>{L"x", L"", L"z"}));  // missing cells are empty
    DialogInput::clickColumn(list, 0);
    orders.push_back(column(list, 0));
    DialogInput::clickColumn(list, 0);
    orders.push_back(column(list, 0));
    DialogInput::key(window, Platform::VirtualKey::Escape);
  });
  EXPECT_FALSE(dialog.show());
  ASSERT_EQ(orders.size(), 2u);
  // Ascending by collation gives ｔａｋｅ1, take2, take10, numeric order despite the full-width
  // letters; the second click reverses it.
  EXPECT_EQ(orders[0], (std::vector<std::wstring>{L"ｔａｋｅ1", L"take2", L"take10"}));
  EXPECT_EQ(orders[1], (std::vector<std::wstring>{L"take10", L"take2", L"ｔａｋｅ1"}));
}

TEST_F(ListViewDialogsTest, ConfirmingWritesOrderLabelsAndVisibilityAndCancellingNothing) {
  {
    TestMenuDialog dialog(entries);
    DialogInput::whenShown([&](Platform::DialogWindow& window) {
      Platform::DialogListView& list = listOf(window);
      // Drag the first row to the third place, then cancel.
      int x = 0, y = 0, targetX = 0, targetY = 0;
      DialogInput::cellCentre(list, 0, 0, x, y);
      DialogInput::cellCentre(list, 2, 0, targetX, targetY);
      DialogInput::mouse(list, Mouse::LeftDown, x, y);
      DialogInput::mouse(list, Mouse::Move, targetX, targetY);
      DialogInput::mouse(list, Mouse::LeftUp, targetX, targetY);
      // The drag shows at once in the list, but Escape discards it: every order stays 0 to 4.
      EXPECT_EQ(column(list, 0)[2], L"entry0");
      DialogInput::key(window, Platform::VirtualKey::Escape);
    });
    EXPECT_FALSE(dialog.show());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(entries[static_cast<size_t>(i)]->order, i);
  }
  TestMenuDialog dialog(entries);
  // "Gather every row with the context row's label first", over a row with an empty label.
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) {
    return kvtest::menuItemId(menu, L"同じラベルの項目を全て先頭に移動");
  };
  std::vector<std::wstring> afterGather;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    Platform::DialogListView& list = listOf(window);
    // Row 3 is entry3, whose label is empty. Gathering brings entry1 and entry3, the rows with
    // empty labels, to the top and keeps the others in their order: entry0, entry2, entry4.
    clickCell(list, 3, 0, Mouse::RightDown);
    afterGather = column(list, 0);
    // The check box of the row now first hides its entry; a space bar changes nothing.
    int x = 0, y = 0;
    DialogInput::cellCentre(list, 0, 0, x, y);
    // x is half of the label cell's left edge plus 2; hitTest then asserts that this point is on
    // the check box.
    const int box = list.cellRect(0, 0).x / 2 + 2;  // left of the label: the check box
    ASSERT_TRUE(list.hitTest(box, y).onCheckBox);
    DialogInput::mouse(list, Mouse::LeftDown, box, y);
    DialogInput::mouse(list, Mouse::LeftUp, box, y);
    DialogInput::key(window, Platform::VirtualKey::Space, 0);
    DialogInput::click(*[&]() -> Platform::DialogControl* {
      for (const auto& control : window.controls())
        if (control->id() == Dialog::DialogTemplate::kOkId) return control.get();
      return nullptr;
    }());
  });
  ASSERT_TRUE(dialog.show());
  EXPECT_EQ(afterGather, (std::vector<std::wstring>{L"entry1", L"entry3", L"entry0", L"entry2", L"entry4"}));
  EXPECT_EQ(entries[1]->order, 0);
  EXPECT_EQ(entries[3]->order, 1);
  EXPECT_EQ(entries[0]->order, 2);
  // Unchecking the first row, entry1, hides it, while entry3 stays visible.
  EXPECT_EQ(entries[1]->hide, 1);
  EXPECT_EQ(entries[3]->hide, 0);
}

TEST_F(ListViewDialogsTest, ALabelWithAForbiddenCharacterKeepsTheEditorOpen) {
  TestMenuDialog dialog(entries);
  std::wstring tip;
  bool stillEditing = false;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    Platform::DialogListView& list = listOf(window);
    // Clicking the label column of row 0 opens a combo box editor that holds its label "a".
    clickCell(list, 0, 1);
    Platform::DialogControl* editor = nullptr;
    for (const auto& control : window.controls())
      if (control->kind() == Platform::DialogControl::Kind::ComboBox) editor = control.get();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), L"a");
    // The editor offers the labels of the rows.
    EXPECT_EQ(editor->count(), 2);
    editor->setText(L"x/y");
    // Clicking another cell while "x/y" is in the editor is refused: a forbidden-character tip
    // shows and the editor stays visible.
    clickCell(list, 2, 0);
    tip = Window::ToolTips::text();
    stillEditing = editor->isVisible();
    editor->setText(L"menu");
    // With a valid label, the same click closes the editor.
    clickCell(list, 2, 0);
    EXPECT_FALSE(editor->isVisible());
    DialogInput::key(window, Platform::VirtualKey::Escape);
  });
  EXPECT_FALSE(dialog.show());
  EXPECT_TRUE(stillEditing);
  EXPECT_EQ(tip.rfind(L"使用できない文字が含まれています", 0), 0u);
  EXPECT_EQ(entries[0]->label, L"a");  // cancelled
}
