#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/qt/DialogControl.h"

namespace Platform {
class DialogWindow;
}

namespace Dialog {

class DialogTemplate;

// One row of a dialog: a label left of it and the control(s) it makes when the dialog initialises. It checks and
// stores the user's input when the dialog is confirmed (submit; false keeps the dialog open, its tooltip says
// why) and writes its stored value into the control (update). Its controls exist only while the dialog is open.
class DialogItem {
 public:
  using Hook = std::function<bool(Platform::DialogControl::Event&)>;

  explicit DialogItem(const wchar_t* label);
  virtual ~DialogItem();
  DialogItem(const DialogItem&) = delete;
  DialogItem& operator=(const DialogItem&) = delete;

  // Makes the control(s) at the position in the dialog (or over a report list's rows, for cell editors).
  virtual void create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
                      Platform::WindowHandle* parent);
  virtual bool submit();
  virtual void update();
  // The dialog ends: its controls go away.
  virtual void destroyed();

  const wchar_t* label;
  int32_t height = 0;
  Platform::DialogControl* control = nullptr;
  // When set at create time, every message of the control comes here first; true ends it.
  Hook messageHook;

 protected:
  // A control with its text looked up in the "Dialog" table; the item's hook is attached when it is set.
  Platform::DialogControl* createControl(Platform::DialogWindow& dialog, Platform::DialogControl::Kind kind,
                                         const std::wstring& text, int x, int y, int width, int height,
                                         Platform::WindowHandle* parent);
  // The validation tooltips, just below the control's lower-left corner for 3000 ms: a text shown as it is, and
  // a message looked up in the "Message" table followed by a blank and a detail.
  static void showToolTip(Platform::DialogControl* control, const std::wstring& text);
  static void showToolTipForWindow(Platform::DialogControl* control, const std::wstring& message,
                                   const std::wstring& detail);
  static int nextControlId();

  // The input rules that submit applies. Text: an empty text passes unless required. Name: none of the
  // characters \ / : * ? " ' < > | % = , . may appear. Integer: read as the standard conversion reads it,
  // stored when readable, accepted within [minimum, maximum].
  static bool textRule(Platform::DialogControl* control, std::wstring& text, bool required);
  static bool nameRule(Platform::DialogControl* control, const std::wstring& text);
  static bool integerRule(Platform::DialogControl* control, int32_t& value, int32_t minimum, int32_t maximum);

 public:
  // The name rule without its tooltip. Control characters are refused too: names become file names and the
  // section names of the main ini store, where a line break would end the line.
  static bool isNameText(const std::wstring& text);
};

}  // namespace Dialog
