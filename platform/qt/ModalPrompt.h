#pragma once

#include <string>

namespace Platform {

class NativeMenu;
class NativeWindow;

// The one way the program asks the user something modally: message boxes and popup menus (file dialogs join
// it). The product installs QtModalPrompt; tests install a scripted prompt that answers without a person.
class ModalPrompt {
 public:
  enum class Icon { None, Error, Warning, Information, Question };
  // Button sets and answers keep the system's message-box numbers, which callers compare with.
  enum Buttons : int { Ok = 0, OkCancel = 1, YesNoCancel = 3, YesNo = 4 };
  enum Answer : int { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

  struct Message {
    std::wstring caption;
    std::wstring text;
    Icon icon = Icon::None;
    int buttons = Ok;
    // The window the box belongs to (modal to it); null: no owner, modal to the whole program.
    NativeWindow* owner = nullptr;
  };

  virtual ~ModalPrompt() = default;
  // Shows the box and returns the answer; closing it counts as Cancel (No for a Yes/No box, OK for one
  // button).
  virtual int messageBox(const Message& message) = 0;

  // The installed prompt (null removes it); not owned.
  static void install(ModalPrompt* prompt);
  static ModalPrompt* current();
  // Shows a popup menu with its top-left corner at a screen point and returns the command id of the chosen
  // item, 0 when it was closed without a choice. A prompt that does not answer menus closes them.
  virtual int popupMenu(NativeMenu& menu, NativeWindow* owner, int x, int y);

  // Asks the installed prompt. Without one (a program without a user interface) the text goes to the log
  // at ERROR and the answer is Cancel (No, or OK for a one-button box).
  static int show(const Message& message);
  // Asks the installed prompt; without one the menu is closed without a choice.
  static int showPopupMenu(NativeMenu& menu, NativeWindow* owner, int x, int y);
};

}  // namespace Platform
