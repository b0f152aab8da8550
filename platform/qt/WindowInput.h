#pragma once

#include <string>
#include <vector>

namespace Platform {

class NativeWindow;

// Synthetic user input for a NativeWindow, delivered as the toolkit's own events so that it takes the same road
// as real input (tests drive the window layer with it). Positions are client pixels; keys are virtual-key codes.
class WindowInput {
 public:
  enum Button { Left, Right, Middle };
  enum Modifier { None = 0, Shift = 1, Control = 2, Alt = 4 };

  explicit WindowInput(NativeWindow& window) : window_(window) {}

  void move(int x, int y, int modifiers = None);
  void press(int x, int y, Button button = Left, int modifiers = None);
  void release(int x, int y, Button button = Left, int modifiers = None);
  void click(int x, int y, Button button = Left);
  void wheel(int x, int y, int delta, int modifiers = None);
  // A wheel turn at a point of the window as the window system hands it to the toolkit: to the top-level
  // window, which gives it to the popup that holds the pointer while one is open.
  void systemWheel(int x, int y, int delta);
  // The pointer left the window.
  void leave();
  // A key press with the text it types; posted ones wait in the queue until events are processed.
  void keyDown(int key, const std::wstring& text = L"", int modifiers = None, bool autoRepeat = false);
  void postKeyDown(int key, const std::wstring& text = L"", int modifiers = None, bool autoRepeat = false);
  void keyUp(int key, int modifiers = None);
  // The input method shows a composition, and commits text.
  void compose(const std::wstring& preedit);
  void commit(const std::wstring& text);
  // Files dragged in and over a point (true when the window accepts them there), dropped, or the drag leaving.
  bool dragFiles(const std::vector<std::wstring>& paths, int x, int y);
  bool dropFiles(const std::vector<std::wstring>& paths, int x, int y);
  void dragLeave();
  // The user closes the window (its close button).
  void close();

  // Runs the toolkit's pending events once (posted ones included).
  static void processEvents();

  // The popup that has the input (a popup menu, the drop-down list); none when false.
  static bool popupOpen();
  // The popups the window system shows now (a menu and each submenu open from it): a key meant for a submenu
  // waits until this counts it, since on a real display the submenu appears some time after the key that opens it.
  static int popupsShown();
  // A press and release at a point of the open popup, in device pixels from its top-left corner.
  static void clickPopup(int x, int y, int modifiers = None);
  static void wheelPopup(int x, int y, int delta);
  // A key pressed (and released) in the open popup.
  static void popupKey(int key, int modifiers = None);
  // The modal box on top (a message box): its text, and answering it with one of ModalPrompt's answers
  // (false when there is no box or no such button).
  static std::wstring modalBoxText();
  static bool answerModalBox(int answer);

 private:
  NativeWindow& window_;
};

}  // namespace Platform
