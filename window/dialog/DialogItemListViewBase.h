#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/dialog/DialogItem.h"
#include "window/menu/PopupMenu.h"

namespace Platform {
class DialogListView;
}

namespace Dialog {

// The table item of dialogs: a report list with one row per row object and one column per column record;
// sorting by a click on a header (digits as numbers, case, width and kana type ignored), optional check boxes
// bound to the row objects' own state, optional reordering by dragging rows, in-place editing of a cell with
// another dialog item as its editor, and a context menu. The rows are copies of what they show until the dialog
// is confirmed; after the dialog closed, getItemViewList still gives the final order.
class DialogItemListViewBase : public DialogItem {
 public:
  // A row object.
  class Item {
   public:
    virtual ~Item() = default;
    virtual std::wstring getText(int column) = 0;
    // Copies the cell's value into the column's editor, and back.
    virtual void loadEditor(int column, DialogItem& editor) = 0;
    virtual void storeEditor(int column, DialogItem& editor) = 0;
    virtual void setChecked(bool) {}
    virtual bool isChecked() { return false; }
  };

  struct Column {
    std::wstring title;  // looked up in the "Dialog" table when the column is inserted
    int32_t width;
    std::unique_ptr<DialogItem> editor;
    bool ascending = true;
  };

  DialogItemListViewBase(int32_t height, bool reorderable);
  ~DialogItemListViewBase() override;

  void create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
              Platform::WindowHandle* parent) override;
  // Closes the open cell editor; false when its input is refused.
  bool submit() override;
  // Shows every row again.
  void update() override;
  void destroyed() override;

  void addColumn(const std::wstring& title, int32_t width, std::unique_ptr<DialogItem> editor = nullptr);
  // Moves the row at `from` to `to`, the rows between shifting by one.
  void moveItem(int from, int to);
  int getItemLine(Item* item);
  Item* getItem(int row);
  void updateItemViewList();
  bool endEdit();

  int32_t editRow = -1;
  int32_t editColumn = -1;
  std::function<void()> beforeMenu;
  Window::PopupMenu contextMenu;
  bool checkBoxes = false;
  bool reorderable;
  bool dragging = false;
  Item* dragItem = nullptr;
  Item* contextItem = nullptr;
  std::vector<Column> columns;
  std::vector<std::unique_ptr<Item>> items;
  std::vector<Item*> viewOrder;

 protected:
  Platform::DialogListView* listView() const { return list_; }

 private:
  bool procedure(Platform::DialogControl::Event& event);
  void startEdit(int row, int column);
  void sortBy(int column);

  Platform::DialogListView* list_ = nullptr;
  Platform::DialogWindow* dialog_ = nullptr;
};

}  // namespace Dialog
