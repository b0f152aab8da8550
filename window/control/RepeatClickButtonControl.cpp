#include "window/control/RepeatClickButtonControl.h"

#include "system/SettingService.h"

namespace Control {
namespace {

Setting::InputMetrics inputMetrics() {
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  return settings ? settings->metrics() : Setting::InputMetrics();
}

}  // namespace

RepeatClickButtonControl::RepeatClickButtonControl(Window::ControlArea& area)
    : IconButtonControl(area, IconShape{}, false) {}

RepeatClickButtonControl::RepeatClickButtonControl(Window::ControlArea& area, const IconShape& icon)
    : IconButtonControl(area, icon, false) {}

RepeatClickButtonControl::~RepeatClickButtonControl() { repeatTimer.clear(); }

void RepeatClickButtonControl::procLeftDown(int, int) {
  if (onPress) onPress(*this);
  takePress();
  procPaint();
  if (onClick) onClick(*this);
  const Setting::InputMetrics metrics = inputMetrics();
  repeatTimer.set(metrics.keyRepeatDelay, [this, interval = metrics.keyRepeatInterval] {
    if (!repeat()) return;
    repeatTimer.set(interval, [this] { repeat(); });
  });
}

bool RepeatClickButtonControl::repeat() {
  // A keyboard command that ran while the button was held took the press away without a release: the repeat
  // ends there, as at a release.
  if (!captured) {
    procCaptureRelease();
    return false;
  }
  if (onClick) onClick(*this);
  return true;
}

void RepeatClickButtonControl::procCaptureRelease() {
  repeatTimer.clear();
  procPaint();
  if (onRelease) onRelease(*this);
}

}  // namespace Control
