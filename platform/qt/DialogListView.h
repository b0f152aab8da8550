#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/qt/DialogControl.h"

namespace Platform {

// A report list of a dialog: columns with headers, one row per parameter (an opaque value the owner maps to its
// row object), cell texts and check states asked of the owner whenever a row is shown, optional check boxes in
// the first column, single full-row selection and grid lines. The list never changes a check box by itself (a
// click or the space bar only reaches the owner's hook). Mouse positions are pixels of the rows area.
class DialogListView : public DialogControl {
 public:
  struct HitTest {
    int row = -1;
    int column = -1;
    bool onCheckBox = false;
  };
  struct CellRect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  enum class Cursor { Arrow, Hand, Drag };

  void setCheckBoxes(bool on);
  bool checkBoxes() const;
  void insertColumn(int index, const std::wstring& title, int width);
  int columnCount() const;
  void insertRow(int index, uintptr_t param);
  int rowCount() const;
  uintptr_t rowParam(int row) const;
  void setRowParam(int row, uintptr_t param);
  // The row holding the parameter, or -1.
  int findRow(uintptr_t param) const;
  // Shows the row again, asking its texts and check state anew.
  void updateRow(int row);
  void updateAll();

  HitTest hitTest(int x, int y) const;
  int selectedRow() const;
  void selectRow(int row);
  // The label rectangle of a cell in the rows area (where an editor goes).
  CellRect cellRect(int row, int column) const;
  int viewHeight() const;
  void scrollBy(int dy);
  // Orders the rows by a comparison of their parameters (negative, 0, positive); equal rows keep their order.
  void sortRows(const std::function<int(uintptr_t, uintptr_t)>& compare);
  void setCapture();
  void releaseCapture();
  bool hasCapture() const;
  void setCursor(Cursor cursor);
  // The parent of controls placed over the rows (cell editors).
  WindowHandle* rowsArea() const;

  std::function<std::wstring(uintptr_t param, int column)> cellText;
  std::function<bool(uintptr_t param)> checkState;

  struct ListData;
  ListData& listData() const { return *list_; }

  ~DialogListView() override;

 private:
  friend class DialogWindow;
  DialogListView(DialogWindow& dialog, int id);
  std::unique_ptr<ListData> list_;
};

}  // namespace Platform
