#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform {

class DialogWindow;

// A window of the toolkit as an owner or parent (the main window, a dialog, a control); opaque outside the layer.
struct WindowHandle;

// A rectangle in screen pixels.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// One child control of a dialog: a text label, a one-line edit, a combo box with an edit field, a drop-down
// list, a push button or a report list (DialogListView). Positions are client pixels of its parent. Owned by
// its dialog and destroyed with it; messages of the control go first to its hook.
class DialogControl {
 public:
  enum class Kind { Static, Edit, ComboBox, ListBox, Button, ListView };

  // A message of the control as its hook sees it. Keys are virtual-key codes.
  struct Event {
    enum class Type {
      KeyDown,
      KeyUp,
      SysKeyDown,  // with Alt held, and F10
      SysKeyUp,
      Char,
      SetFocus,
      KillFocus,
      ContextMenu,
      MouseMove,
      LeftButtonDown,
      LeftButtonUp,
      RightButtonDown,
      RightButtonUp,
      CaptureChanged,
      Command,      // a child control (a cell editor) notified: id, code
      ColumnClick,  // a header of a report list was clicked: column
      BeginScroll,  // the user scrolls a report list
      Destroy,      // the dialog is going away; the control still exists
    };
    Type type = Type::KeyDown;
    int key = 0;
    char32_t character = 0;
    int x = 0;  // client pixels of the control (of a report list's rows area)
    int y = 0;
    int id = 0;
    int code = 0;
    int column = 0;
    // Modifiers held with a key or a press.
    bool shift = false;
    bool control = false;
    bool alt = false;
  };

  virtual ~DialogControl();
  DialogControl(const DialogControl&) = delete;
  DialogControl& operator=(const DialogControl&) = delete;

  Kind kind() const { return kind_; }
  int id() const { return id_; }
  DialogWindow& dialog() const { return dialog_; }
  WindowHandle* handle() const;

  void setGeometry(int x, int y, int width, int height);
  ScreenRect screenRect() const;
  void setVisible(bool visible);
  bool isVisible() const;
  void setEnabled(bool enabled);
  void setFocus();
  bool hasFocus() const;

  std::wstring text() const;
  void setText(const std::wstring& text);

  // Edits: digits only; whether the input method may compose in it; a cue text shown while the field is empty
  // (also while it has the focus).
  void setDigitsOnly(bool digitsOnly);
  void setInputMethodEnabled(bool enabled);
  void setPlaceholder(const std::wstring& text);
  std::wstring placeholder() const;

  // Combo boxes and drop-down lists: the entries and the selected one (-1: none).
  void addString(const std::wstring& text);
  void clearStrings();
  int count() const;
  std::wstring stringAt(int index) const;
  int currentIndex() const;
  void setCurrentIndex(int index);

  // Every message of the control comes here first; true ends it (the control does not see it).
  std::function<bool(Event&)> hook;

  struct Data;
  Data& data() const { return *data_; }

 protected:
  DialogControl(DialogWindow& dialog, Kind kind, int id);
  void attach(void* widget);

 private:
  friend class DialogWindow;
  DialogWindow& dialog_;
  Kind kind_;
  int id_;
  std::unique_ptr<Data> data_;
};

}  // namespace Platform
