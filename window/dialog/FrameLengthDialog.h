#pragma once

#include <cstdint>
#include <string>

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

class DialogItemInteger;
class DialogItemNumber;

// A length or time in frames, shown also in seconds at the scene's frame rate (rate / scale): typing in either
// field updates the other; when both changed, the frames win. No "OK": Enter confirms, the dialog opens at the
// mouse.
class FrameLengthDialog : public DialogTemplate {
 public:
  FrameLengthDialog(const wchar_t* title, int32_t rate, int32_t scale);

  // Adds the two fields (seconds, then frames) for the initial frame count.
  void addItems(int32_t frames);
  // True when confirmed; the frame count in framesItem's value.
  bool show(int32_t& frames);
  bool onMessage(Platform::DialogWindow& window, int id, int code) override;

  int32_t rate;
  int32_t scale;
  DialogItemInteger* framesItem = nullptr;
  DialogItemNumber* secondsItem = nullptr;
  std::wstring lastFramesText;
  std::wstring lastSecondsText;
};

}  // namespace Dialog
