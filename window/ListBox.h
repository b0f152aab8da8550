#pragma once

#include <functional>
#include <map>
#include <string>

namespace Platform {
class PopupList;
}

namespace Window {

// The one drop-down list that every choice control borrows: a control initialises it, fills it with its
// (translated) texts and a callback per row, sets the row to preselect, and shows it under its rectangle. A
// press on a row runs the row's callback and closes the list (with Ctrl held the list stays open); Escape, a
// press outside, or the list losing the input close it. User-interface thread only.
class ListBox {
 public:
  // Makes the list window on first use; closes an open list and clears the preselected row.
  static void initialize();
  // Appends a row with its callback; returns its index.
  static int addString(const std::wstring& text, std::function<void()> callback);
  // The row to preselect when the list opens (-1: none).
  static void setSelectedIndex(int index);
  // Opens the list for the control whose rectangle (main-window client pixels) is given; owner names the
  // control. Nothing when the list is open already.
  static void show(int x, int y, int width, int height, const void* owner);
  static void close();
  // The control named owner goes: the list closes when that control opened it, since its rows call into it (a
  // row chosen with Ctrl keeps the list open, and its choice may rebuild the very control).
  static void release(const void* owner);
  // Runs the callback of the selected row.
  static void choose();
  // Moves the selection by delta rows (kept on the rows), then runs its callback.
  static void moveSelection(int delta);

  static bool isOpen();
  static const void* owner();
  static int selectedIndex();
  // The window, null before the first initialize.
  static Platform::PopupList* list();

  // The height of a list of count rows of itemHeight pixels for a main window of the outer height: at most a
  // quarter of that height (never less than 256 pixels), plus the frame.
  static int listHeight(int count, int itemHeight, int ownerOuterHeight);

  // The main window goes: the list goes with it.
  static void destroy();
};

}  // namespace Window
