#pragma once

#include <functional>
#include <string>

namespace Platform {

class DialogControl;
class DialogListView;
class DialogWindow;
class FileDialog;

// Synthetic user input for the dialogs, delivered as the toolkit's own events so that it takes the same road as
// real input (tests drive modal dialogs with it from inside their loops). Keys are virtual-key codes.
class DialogInput {
 public:
  enum Modifier { None = 0, Shift = 1, Control = 2, Alt = 4 };
  enum class Mouse { Move, LeftDown, LeftUp, RightDown, RightUp };

  // Runs the script once a dialog that is not open yet has opened and shows, inside its loop. After timeoutMs
  // without one the wait ends, and a dialog that opened but never showed is ended.
  static void whenShown(std::function<void(DialogWindow&)> script, int timeoutMs = 5000);
  // The same for a file dialog.
  static void whenFileDialogShown(std::function<void(FileDialog&)> script, int timeoutMs = 5000);
  // Clicks the "Setting" button of a save dialog's added row.
  static void clickRowButton(FileDialog& dialog);
  // The innermost open dialog, or null.
  static DialogWindow* active();

  // Focuses the control and types the text character by character (as key presses with that text).
  static void type(DialogControl& control, const std::wstring& text);
  // A key pressed and released in the control (the control is focused first).
  static void key(DialogControl& control, int key, const std::wstring& text = L"", int modifiers = None);
  // Enter, Escape and other keys pressed on the dialog itself.
  static void key(DialogWindow& dialog, int key, int modifiers = None);
  static void click(DialogControl& button);
  static void close(DialogWindow& dialog);
  static void focus(DialogControl& control);
  // A pointer event over a report list's rows area.
  static void mouse(DialogListView& list, Mouse what, int x, int y, int modifiers = None);
  static void clickColumn(DialogListView& list, int column);
  // The centre of a cell in the rows area.
  static void cellCentre(DialogListView& list, int row, int column, int& x, int& y);
};

}  // namespace Platform
