#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/DialogControl.h"

namespace Platform {

class ControlFont;
class DialogListView;
class NativeWindow;

// A modal dialog of the toolkit that starts without controls: its handler builds and places them when it
// initialises, and sees its commands: 1 for Enter, 2 for Escape and the close box, a button's identifier when it
// is clicked, and the notifications of its edits and combo boxes (identifier and code). The dialog never closes
// by itself: the handler ends it. An exception that a handler throws ends the dialog and is rethrown by run.
class DialogWindow {
 public:
  class Handler {
   public:
    virtual ~Handler() = default;
    virtual void initialize(DialogWindow& dialog) = 0;
    virtual void command(DialogWindow& dialog, int id, int code) = 0;
  };

  // Notification codes, as the system numbers them.
  static constexpr int kEditUpdate = 0x400;
  static constexpr int kEditKillFocus = 0x200;
  static constexpr int kComboKillFocus = 4;
  static constexpr int kButtonClicked = 0;

  // Runs the dialog modally over the owner (the main window when null) and returns the code it ended with;
  // -1 when it cannot be made (no widget application).
  static int run(const std::wstring& title, Handler& handler, WindowHandle* owner);
  static WindowHandle* handleOf(NativeWindow& window);
  // The window rectangle of a window, frame included.
  static ScreenRect windowRect(WindowHandle* window);
  // The pointer's position on the screen.
  static void cursorPosition(int& x, int& y);

  void end(int code);
  WindowHandle* handle() const;
  const std::wstring& title() const { return title_; }

  // The font of the dialog and its controls.
  void setFont(const ControlFont& font);
  int textWidth(const std::wstring& text) const;
  int textHeight(const std::wstring& text) const;
  // The window size for a client size (what the frame adds), and placing the window (frame position).
  void frameSize(int clientWidth, int clientHeight, int& width, int& height) const;
  void setGeometry(int x, int y, int width, int height);
  void setClientSize(int width, int height);
  // Gives the keyboard focus to the dialog itself (no control).
  void focusDialog();

  // Controls; parent null is the dialog itself, else a report list's rows area (its notifications then go to
  // that list's hook). Static texts are vertically centred when centred is set.
  DialogControl* createControl(DialogControl::Kind kind, int id, const std::wstring& text, int x, int y, int width,
                               int height, WindowHandle* parent = nullptr, bool centred = false);
  DialogListView* createListView(int id, int x, int y, int width, int height);
  const std::vector<std::unique_ptr<DialogControl>>& controls() const { return controls_; }
  DialogControl* findControl(WindowHandle* handle) const;

  // Called by the layer: runs a handler call, keeping an exception for run and ending the dialog.
  template <class Call>
  void guard(Call&& call) {
    try {
      call();
    } catch (...) {
      if (!error_) error_ = std::current_exception();
      end(0);
    }
  }
  // A control's notification: to the report list it sits on, else to the handler as a command.
  void notifyFrom(DialogControl& control, int code);
  // The dialogs open now, innermost last.
  static const std::vector<DialogWindow*>& openDialogs();

  struct Data;
  Data& data() const { return *data_; }

 private:
  DialogWindow(const std::wstring& title, Handler& handler);
  ~DialogWindow();

  std::wstring title_;
  Handler& handler_;
  std::vector<std::unique_ptr<DialogControl>> controls_;
  std::unique_ptr<Data> data_;
  std::exception_ptr error_;
};

}  // namespace Platform
