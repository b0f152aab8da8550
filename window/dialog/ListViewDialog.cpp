/*
 * Shows a read-only table built from the columns and rows the caller set.
 */
#include "window/dialog/ListViewDialog.h"

#include "window/dialog/DialogItemListView.h"

namespace Dialog {

std::wstring ListViewDialog::ListViewItem::getText(int column) {
  // A row with fewer texts than there are columns shows empty cells.
  return column >= 0 && static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)] : L"";
}

bool ListViewDialog::show() {
  auto* list = addItem(std::make_unique<DialogItemListView<ListViewItem>>(size, false));
  for (const ColumnSpec& column : columns) list->addColumn(column.title, column.width);
  // The rows are moved into list items and then cleared, so a second show adds no rows unless the
  // caller fills rows again.
  for (auto& row : rows) list->items.push_back(std::make_unique<ListViewItem>(std::move(row)));
  rows.clear();
  return create(size);
}

}  // namespace Dialog
