/*
 * Keeps a frames field and a seconds field in step while the user types, using seconds = frames ×
 * scale / rate. Each edit notification compares both trimmed texts with the last texts seen and
 * rewrites the other field. It then records the written text, so the notification raised by that
 * write finds nothing changed.
 */
#include "window/dialog/FrameLengthDialog.h"

#include <cmath>

#include "platform/qt/DialogWindow.h"
#include "window/control/NumberText.h"
#include "window/dialog/DialogItemInteger.h"
#include "window/dialog/DialogItemNumber.h"

namespace Dialog {
namespace {

// Strips spaces and tabs at both ends; all-blank text gives an empty string.
std::wstring trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return L"";
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

}  // namespace

FrameLengthDialog::FrameLengthDialog(const wchar_t* title, int32_t rate, int32_t scale)
    : DialogTemplate(title), rate(rate > 0 ? rate : 1), scale(scale > 0 ? scale : 1) {
  okMode = 2;
}

void FrameLengthDialog::addItems(int32_t frames) {
  // The seconds maximum matches the frames maximum: at rate 30 and scale 1, 2000000000 frames is
  // about 66666666.67 seconds.
  secondsItem = addItemNumber(L"秒数指定", 0.0, 0.0, 2000000000.0 * scale / rate);
  framesItem = addInteger(L"フレーム数指定", frames, 0, 2000000000);
}

bool FrameLengthDialog::show(int32_t& frames) {
  // The items are added on the first call only, unless the caller added them already with
  // addItems.
  if (!framesItem) addItems(frames);
  if (!create(0)) return false;
  frames = framesItem->value;
  return true;
}

bool FrameLengthDialog::onMessage(Platform::DialogWindow&, int, int code) {
  if (code != Platform::DialogWindow::kEditUpdate || !framesItem || !secondsItem || !framesItem->control ||
      !secondsItem->control)
    return false;
  const std::wstring framesText = trimmed(framesItem->control->text());
  const bool framesChanged = framesText != lastFramesText;
  lastFramesText = framesText;
  const std::wstring secondsText = trimmed(secondsItem->control->text());
  const bool secondsChanged = secondsText != lastSecondsText;
  lastSecondsText = secondsText;
  if (framesChanged) {
    int32_t count = 0;
    // Example: at rate 30 and scale 1, "45" gives 1.5 seconds; text that is not an integer empties
    // the seconds field.
    lastSecondsText = Control::NumberText::toInt(framesText, count)
                          ? Control::NumberText::shortText(static_cast<double>(scale) * count / rate)
                          : L"";
    // The text written raises the notification again; both fields then equal their last texts.
    secondsItem->control->setText(lastSecondsText);
  } else if (secondsChanged) {
    double seconds = 0.0;
    // Rounded to the nearest frame: 1.01 seconds at 30/1 is 30.3 frames, so 30 is written.
    lastFramesText = Control::NumberText::toDouble(secondsText, seconds)
                         ? std::to_wstring(std::llround(rate * seconds / scale))
                         : L"";
    framesItem->control->setText(lastFramesText);
  }
  return false;
}

}  // namespace Dialog
