/*
 * Edits a menu's entries in a checkable list: each row has a name, an editable label, a visibility
 * checkbox, and a place set by dragging or by the context menu. Each MenuDefineItem copies its
 * entry's label and visibility and points back to the entry; the derived class adds the rows in
 * loadItems. On OK the displayed order, labels and visibility are written to the entries; on
 * cancel the entries stay untouched.
 */
#include "window/dialog/MenuDefineDialog.h"

#include <algorithm>

namespace Dialog {

MenuDefineItem::MenuDefineItem(Menu::MenuDefineBase& define, const std::wstring& name)
    : name(name), label(define.label), visible(define.hide == 0), define(&define) {}

std::wstring MenuDefineItem::getText(int column) {
  if (column == 0) return name;
  if (column == 1) return label;
  return L"";
}

void MenuDefineItem::loadEditor(int column, DialogItem& editor) {
  if (auto* combo = dynamic_cast<DialogItemComboBox*>(&editor); combo && column == 1) combo->text = label;
}

void MenuDefineItem::storeEditor(int column, DialogItem& editor) {
  if (auto* combo = dynamic_cast<DialogItemComboBox*>(&editor); combo && column == 1) label = combo->text;
}

bool MenuDefineDialogBase::show() {
  auto* list = addItem(std::make_unique<ListView>(640, true));
  list->addColumn(L"項目(表示順)", 400);
  auto editor = std::make_unique<DialogItemNameComboBox>(L"", L"", false);
  // Offers the label of every row, skipping empty labels and any label already among the choices.
  editor->choiceSource = [list](std::vector<std::wstring>& choices) {
    for (MenuDefineItem* row : list->getItemList())
      if (!row->label.empty() && std::find(choices.begin(), choices.end(), row->label) == choices.end())
        choices.push_back(row->label);
  };
  list->addColumn(L"ラベル", 200, std::move(editor));
  list->checkBoxes = true;
  loadItems(*list);
  fillContextMenu(*list);
  if (!create(600)) return false;
  const std::vector<MenuDefineItem*> shown = list->getItemViewList();
  for (size_t i = 0; i < shown.size(); ++i) {
    Menu::MenuDefineBase& entry = *shown[i]->define;
    // Written back: order is the displayed position, and hide becomes 0 or 1.
    entry.order = static_cast<int32_t>(i);
    entry.label = shown[i]->label;
    entry.hide = shown[i]->visible ? 0 : 1;
  }
  return true;
}

void MenuDefineDialogBase::fillContextMenu(ListView& list) {
  Window::PopupMenu& menu = list.contextMenu;
  // The rows of a label, in displayed order.
  auto rowsOf = [&list](const std::wstring& label) {
    std::vector<MenuDefineItem*> found;
    for (MenuDefineItem* row : list.getItemViewList())
      if (row->label == label) found.push_back(row);
    return found;
  };
  menu.insertItem(L"先頭に移動", [&list] {
    if (list.contextItem) list.moveItem(list.getItemLine(list.contextItem), 0);
  });
  menu.insertItem(L"最後に移動", [&list] {
    if (list.contextItem) list.moveItem(list.getItemLine(list.contextItem), static_cast<int>(list.items.size()) - 1);
  });
  menu.insertSeparator();
  // Moves every row with the context row's label to positions 0, 1, 2 and so on, in displayed
  // order, so the group leads the list and keeps its own order.
  menu.insertItem(L"同じラベルの項目を全て先頭に移動", [&list, rowsOf] {
    auto* context = dynamic_cast<MenuDefineItem*>(list.contextItem);
    if (!context) return;
    int position = 0;
    for (MenuDefineItem* row : rowsOf(context->label)) list.moveItem(list.getItemLine(row), position++);
  });
  menu.insertItem(L"同じラベルの項目を全て最後に移動", [&list, rowsOf] {
    auto* context = dynamic_cast<MenuDefineItem*>(list.contextItem);
    if (!context) return;
    std::vector<MenuDefineItem*> rows = rowsOf(context->label);
    // Walks the group backwards from the last position, so the group ends the list in its
    // displayed order: rows A then B go to last-1 and last.
    int position = static_cast<int>(list.items.size()) - 1;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) list.moveItem(list.getItemLine(*row), position--);
  });
  menu.insertSeparator();
  // Groups labels in the order they first appear, keeping the row order inside each group: labels
  // x, y, x become x, x, y.
  menu.insertItem(L"全ての項目をラベルのグループで纏める", [&list] {
    const std::vector<MenuDefineItem*> shown = list.getItemViewList();
    std::vector<std::wstring> labels;
    for (MenuDefineItem* row : shown)
      if (std::find(labels.begin(), labels.end(), row->label) == labels.end()) labels.push_back(row->label);
    int position = 0;
    for (const std::wstring& label : labels)
      for (MenuDefineItem* row : shown)
        if (row->label == label) list.moveItem(list.getItemLine(row), position++);
  });
  menu.insertSeparator();
  // Changes only the visibility flags, then updates the list.
  menu.insertItem(L"全ての項目の表示を有効にする", [&list] {
    for (MenuDefineItem* row : list.getItemList()) row->visible = true;
    list.update();
  });
  menu.insertItem(L"全ての項目の表示を無効にする", [&list] {
    for (MenuDefineItem* row : list.getItemList()) row->visible = false;
    list.update();
  });
}

}  // namespace Dialog
