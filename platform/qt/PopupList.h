#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Platform {

class ControlFont;

// The drop-down choice list: a list of texts in a popup window with a one-pixel frame and a vertical scroll bar,
// one row per text, scrolling by whole rows. The window layer decides what its input does: every press, move,
// wheel and key, and the popup being closed from outside (a click elsewhere), go to the handler first, which
// says whether the list's own handling is skipped. A wheel turn outside the popup, which the toolkit gives it
// while it is open, goes on to the window under the pointer. Positions and sizes are device pixels.
// User-interface thread only.
class PopupList {
 public:
  struct Event {
    enum class Type {
      KeyDown,    // key: virtual-key code
      MouseMove,  // x, y: in the list's rows area
      LeftPress,  // x, y; control: Ctrl held
      Wheel,      // delta: 120 per notch, positive away from the user
      Closed,     // the popup was closed from outside (a click elsewhere, another window took the input)
    };
    Type type = Type::KeyDown;
    int key = 0;
    int x = 0;
    int y = 0;
    int delta = 0;
    bool control = false;
  };
  // True: the event is eaten (the list's own handling is skipped).
  using Handler = std::function<bool(const Event&)>;

  PopupList();
  ~PopupList();
  PopupList(const PopupList&) = delete;
  PopupList& operator=(const PopupList&) = delete;

  void setHandler(Handler handler);
  void setFont(const ControlFont& font);

  // Appends a row; returns its index.
  int addString(const std::wstring& text);
  void clear();
  int count() const;
  std::wstring text(int index) const;
  // The height of one row.
  int itemHeight() const;
  // The row at a point of the rows area, -1 when none.
  int itemFromPoint(int x, int y) const;
  // The selected row (-1: none).
  void setSelection(int index);
  int selection() const;
  // The first row shown.
  void setTopIndex(int index);
  int topIndex() const;

  // Places the window (its frame included) on the screen.
  void setGeometry(int x, int y, int width, int height);
  int x() const;
  int y() const;
  int width() const;
  int height() const;
  // Shows the popup with the input (keyboard and pointer) going to it; hide never reports Closed.
  void show();
  void hide();
  bool isVisible() const;

 private:
  class Widget;
  std::unique_ptr<Widget> widget_;
};

}  // namespace Platform
