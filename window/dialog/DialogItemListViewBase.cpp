/*
 * Implements the dialogs' table item on a platform list view. Each row's parameter is the address
 * of its Item, and the view asks that Item for cell text and check state through callbacks. create
 * inserts the translated columns and hidden cell editors, then the rows in `items` order.
 * procedure turns mouse and list events into check toggles, cell edits, header sorts, drag
 * reordering and the context menu. An open edit must close through endEdit before another edit, a
 * sort or a click takes effect. updateItemViewList copies the on-screen order into viewOrder, and
 * does so once more on Destroy, before list_ is dropped.
 */
#include "window/dialog/DialogItemListViewBase.h"

#include <algorithm>

#include "platform/qt/DialogListView.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/TextCollator.h"
#include "system/Exception.h"
#include "system/TranslateService.h"

namespace Dialog {
namespace {

using Type = Platform::DialogControl::Event::Type;
using Cursor = Platform::DialogListView::Cursor;

// The round trip through uintptr_t gives back the same pointer, so a zero parameter can only mean
// "no row".
uintptr_t paramOf(DialogItemListViewBase::Item* item) { return reinterpret_cast<uintptr_t>(item); }
DialogItemListViewBase::Item* itemOf(uintptr_t param) {
  return reinterpret_cast<DialogItemListViewBase::Item*>(param);
}

}  // namespace

// With no label, the template draws no label cell. A nonzero height keeps its size and makes
// DialogTemplate::initialize show "OK"; zero gets one text row.
DialogItemListViewBase::DialogItemListViewBase(int32_t height, bool reorderable)
    : DialogItem(nullptr), reorderable(reorderable) {
  this->height = height;
}

DialogItemListViewBase::~DialogItemListViewBase() = default;

// A new column sorts ascending on its first header click.
void DialogItemListViewBase::addColumn(const std::wstring& title, int32_t width, std::unique_ptr<DialogItem> editor) {
  columns.push_back({title, width, std::move(editor), true});
}

void DialogItemListViewBase::create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
                                    Platform::WindowHandle*) {
  dialog_ = &dialog;
  // The row callbacks below decode the parameter on every call, so they always read the Item's
  // current state.
  list_ = dialog.createListView(nextControlId(), x, y, width, height);
  control = list_;
  list_->setCheckBoxes(checkBoxes);
  list_->cellText = [](uintptr_t param, int column) { return itemOf(param)->getText(column); };
  list_->checkState = [](uintptr_t param) { return itemOf(param)->isChecked(); };
  list_->hook = [this](Platform::DialogControl::Event& event) { return procedure(event); };
  for (size_t i = 0; i < columns.size(); ++i) {
    Column& column = columns[i];
    list_->insertColumn(static_cast<int>(i),
                        Translate::TranslateService::translate(Translate::TranslateService::Kind::Dialog,
                                                               column.title.c_str()),
                        column.width);
    if (column.editor) {
      // The editor is parented to the rows area, so startEdit can place it with cell coordinates.
      // It stays hidden and zero-sized until a cell is edited.
      column.editor->create(dialog, 0, 0, 0, 0, list_->rowsArea());
      column.editor->control->setVisible(false);
    }
  }
  // Rows go in in `items` order, and viewOrder is reset to the same order, so a second create
  // starts from the order of adding.
  for (size_t i = 0; i < items.size(); ++i) list_->insertRow(static_cast<int>(i), paramOf(items[i].get()));
  viewOrder.clear();
  for (const auto& item : items) viewOrder.push_back(item.get());
}

// Only an open cell editor can refuse, and a refusal keeps the whole dialog open.
bool DialogItemListViewBase::submit() { return endEdit(); }

void DialogItemListViewBase::update() {
  if (list_) list_->updateAll();
}

void DialogItemListViewBase::destroyed() {
  // The final order was taken when the dialog went (the Destroy message); the control is gone now.
  list_ = nullptr;
  dialog_ = nullptr;
  dragging = false;
  editRow = editColumn = -1;
  // The editors lived on the same dialog, so they are told it is gone as well.
  for (Column& column : columns)
    if (column.editor) column.editor->destroyed();
  DialogItem::destroyed();
}

// Both ends are clamped to the last row, then neighbouring parameters are swapped one step at a
// time. For example, from 1 to 4 carries the row at 1 down to 4, while rows 2–4 move up to 1–3. An
// empty list gives last = -1 and returns.
void DialogItemListViewBase::moveItem(int from, int to) {
  if (from < 0 || to < 0 || !list_) return;
  const int last = list_->rowCount() - 1;
  from = std::min(from, last);
  to = std::min(to, last);
  if (from < 0 || to < 0) return;
  const int step = from < to ? 1 : -1;
  for (int row = from; row != to; row += step) {
    const uintptr_t a = list_->rowParam(row), b = list_->rowParam(row + step);
    if (!a || !b) throw System::Exception::fromMessage("Dialog::DialogItemListViewBase::moveItem", "ListView_GetItem failed.");
    list_->setRowParam(row, b);
    list_->setRowParam(row + step, a);
  }
}

int DialogItemListViewBase::getItemLine(Item* item) {
  // Rows are found by parameter, so this throws when the item is not shown or the list is gone.
  const int row = list_ ? list_->findRow(paramOf(item)) : -1;
  if (row < 0)
    throw System::Exception::fromMessage("Dialog::DialogItemListViewBase::getItemLine", "ListView_FindItem not found.");
  return row;
}

DialogItemListViewBase::Item* DialogItemListViewBase::getItem(int row) {
  // A missing list counts as parameter 0 and throws like a bad row.
  const uintptr_t param = list_ ? list_->rowParam(row) : 0;
  if (!param) throw System::Exception::fromMessage("Dialog::DialogItemListViewBase::getItem", "ListView_GetItem failed.");
  return itemOf(param);
}

void DialogItemListViewBase::updateItemViewList() {
  // Without a list viewOrder is left alone, so after Destroy it still holds the final order.
  if (!list_) return;
  viewOrder.clear();
  for (int row = 0; row < list_->rowCount(); ++row) {
    const uintptr_t param = list_->rowParam(row);
    if (!param)
      throw System::Exception::fromMessage("Dialog::DialogItemListViewBase::updateItemViewList",
                                           "ListView_GetItem failed.");
    viewOrder.push_back(itemOf(param));
  }
}

bool DialogItemListViewBase::endEdit() {
  // No open edit counts as success.
  if (editRow < 0 || editColumn < 0) return true;
  Column& column = columns[static_cast<size_t>(editColumn)];
  if (!column.editor) {
    editRow = editColumn = -1;
    return true;
  }
  // On refusal, editRow/editColumn and the visible editor stay as they are, so the user can
  // correct the input.
  if (!column.editor->submit()) return false;
  Item* item = list_ ? itemOf(list_->rowParam(editRow)) : nullptr;
  if (item) item->storeEditor(editColumn, *column.editor);
  if (list_) list_->updateRow(editRow);
  editRow = editColumn = -1;
  if (column.editor->control) column.editor->control->setVisible(false);
  // Focus goes back to the dialog so the hidden editor keeps no keyboard input.
  if (dialog_) dialog_->focusDialog();
  return true;
}

// Needs a column that has an editor. getItem throws for a row that is not shown, after
// editRow/editColumn are already set.
void DialogItemListViewBase::startEdit(int row, int column) {
  DialogItem& editor = *columns[static_cast<size_t>(column)].editor;
  editRow = row;
  editColumn = column;
  getItem(row)->loadEditor(column, editor);
  editor.update();
  const Platform::DialogListView::CellRect cell = list_->cellRect(row, column);
  editor.control->setGeometry(cell.x, cell.y, cell.width, cell.height);
  editor.control->setVisible(true);
  editor.control->setFocus();
}

// Compares the column's cell texts with the collator and toggles the direction. The first click
// sorts ascending, the second sorts descending, and so on.
void DialogItemListViewBase::sortBy(int column) {
  if (column < 0 || column >= static_cast<int>(columns.size())) return;
  Column& record = columns[static_cast<size_t>(column)];
  const bool ascending = record.ascending;
  list_->sortRows([column, ascending](uintptr_t a, uintptr_t b) {
    const int order = Platform::TextCollator::compare(itemOf(a)->getText(column), itemOf(b)->getText(column));
    return ascending ? order : -order;
  });
  record.ascending = !record.ascending;
}

// True means the event is handled here; false lets the list's own handling run.
bool DialogItemListViewBase::procedure(Platform::DialogControl::Event& event) {
  if (!list_) return false;
  switch (event.type) {
    case Type::Destroy:
      // This is the last moment the rows can be read, so the final order is taken now.
      updateItemViewList();
      list_ = nullptr;
      return false;
    case Type::Command:
      // An editor losing focus commits its value. A refusal is ignored here and the editor stays
      // open.
      if (event.code == Platform::DialogWindow::kEditKillFocus || event.code == Platform::DialogWindow::kComboKillFocus)
        endEdit();
      return false;
    // Scrolling would leave the editor floating over the wrong cell.
    case Type::BeginScroll: endEdit(); return false;
    case Type::ColumnClick:
      // Sorting only happens once any edit is closed, because sorting changes which Item the
      // edited row index points to.
      if (endEdit()) sortBy(event.column);
      return true;
    case Type::MouseMove: {
      if (dragging) {
        // Past the top or bottom edge the list scrolls by the distance.
        if (event.y < 0) list_->scrollBy(event.y);
        else if (event.y > list_->viewHeight()) list_->scrollBy(event.y - list_->viewHeight());
        const Platform::DialogListView::HitTest hit = list_->hitTest(event.x, event.y);
        if (hit.row >= 0 && dragItem) {
          // The dragged row is looked up by parameter each time, since each moveItem shifts row
          // indexes.
          const int current = list_->findRow(paramOf(dragItem));
          if (current >= 0 && current != hit.row) {
            moveItem(current, hit.row);
            if (list_->selectedRow() != hit.row) list_->selectRow(hit.row);
          }
        }
        list_->setCursor(Cursor::Drag);
        return true;
      }
      // Without a drag, hovering selects the row, and the hand cursor marks cells where a click
      // does something.
      const Platform::DialogListView::HitTest hit = list_->hitTest(event.x, event.y);
      if (hit.row >= 0) {
        const bool clickable = reorderable || hit.onCheckBox || columns[static_cast<size_t>(hit.column)].editor;
        list_->setCursor(clickable ? Cursor::Hand : Cursor::Arrow);
        if (list_->selectedRow() != hit.row) list_->selectRow(hit.row);
      } else {
        list_->setCursor(Cursor::Arrow);
      }
      return true;
    }
    case Type::LeftButtonDown: {
      const Platform::DialogListView::HitTest hit = list_->hitTest(event.x, event.y);
      // A refused edit swallows the click, so focus stays with the editor.
      if (!endEdit()) return true;
      if (hit.row < 0) return true;
      if (checkBoxes && hit.onCheckBox) {
        Item* item = getItem(hit.row);
        item->setChecked(!item->isChecked());
        list_->updateRow(hit.row);
      } else if (columns[static_cast<size_t>(hit.column)].editor) {
        // A click on the cell already being edited does nothing.
        if (editRow == hit.row && editColumn == hit.column) return true;
        if (!endEdit()) return true;
        startEdit(hit.row, hit.column);
      } else if (reorderable) {
        // Capture keeps mouse moves coming while the pointer leaves the list, which lets the edge
        // scrolling above work.
        dragItem = getItem(hit.row);
        dragging = true;
        list_->setCapture();
        list_->setCursor(Cursor::Drag);
      }
      return true;
    }
    // The drag state is cleared by CaptureChanged, not here.
    case Type::LeftButtonUp: list_->releaseCapture(); return true;
    case Type::CaptureChanged:
      dragging = false;
      dragItem = nullptr;
      return true;
    case Type::RightButtonDown: endEdit(); return true;
    case Type::RightButtonUp: {
      endEdit();
      const Platform::DialogListView::HitTest hit = list_->hitTest(event.x, event.y);
      // A click off the rows leaves contextItem null, and beforeMenu can adapt the menu to it.
      contextItem = hit.row >= 0 ? getItem(hit.row) : nullptr;
      if (beforeMenu) beforeMenu();
      contextMenu.show();
      return true;
    }
    default: return false;
  }
}

}  // namespace Dialog
