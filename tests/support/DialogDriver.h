#pragma once

// Reading and answering an open dialog from a test: its controls by kind, and its OK button.

#include <vector>

#include "platform/qt/DialogControl.h"
#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogWindow.h"
#include "window/dialog/DialogTemplate.h"

namespace kvtest {

// The controls of a kind in an open dialog, in the order they were made (labels without an id left out).
inline std::vector<Platform::DialogControl*> dialogControls(Platform::DialogWindow& window,
                                                            Platform::DialogControl::Kind kind) {
  std::vector<Platform::DialogControl*> found;
  for (const auto& control : window.controls())
    if (control->kind() == kind && control->id() != 0) found.push_back(control.get());
  return found;
}

inline void clickDialogOk(Platform::DialogWindow& window) {
  for (const auto& control : window.controls())
    if (control->id() == Dialog::DialogTemplate::kOkId) Platform::DialogInput::click(*control);
}

}  // namespace kvtest
