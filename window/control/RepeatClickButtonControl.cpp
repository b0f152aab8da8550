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
    if (onClick) onClick(*this);
    repeatTimer.set(interval, [this] {
      if (onClick) onClick(*this);
    });
  });
}

void RepeatClickButtonControl::procCaptureRelease() {
  repeatTimer.clear();
  procPaint();
  if (onRelease) onRelease(*this);
}

}  // namespace Control
