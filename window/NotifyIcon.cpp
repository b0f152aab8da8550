#include "window/NotifyIcon.h"

#include "platform/qt/TrayNotice.h"
#include "system/Log.h"
#include "system/MessageLoop.h"
#include "system/Service.h"
#include "system/Timer.h"
#include "system/TranslateService.h"
#include "window/FooterBar.h"
#include "window/WindowService.h"

namespace Window {
namespace {

struct State {
  bool shown = false;
  bool tray = false;
  std::wstring footerText;      // the notice, when it went to the footer
  std::wstring previousFooter;  // the footer's text that the notice replaced
  System::Timer timer;
};

// Lives to the end of the process: the window timer must not outlive the timer table it registered in, which
// static destruction may free first.
State& state() {
  static State* value = new State;
  return *value;
}

FooterBar* footer() {
  WindowService* windows = System::Service<WindowService>::get();
  return windows ? windows->footer() : nullptr;
}

}  // namespace

void NotifyIcon::show(const wchar_t* text) {
  removeNotifyIcon();
  State& s = state();
  std::wstring message = Translate::TranslateService::translate(Translate::TranslateService::Kind::Message, text);
  if (message.size() > 255) message.resize(255);
  std::wstring title = WindowService::kTitle;
  if (title.size() > 63) title.resize(63);
  if (Platform::TrayNotice::show(WindowService::kIconResource, title, message)) {
    s.tray = true;
  } else if (FooterBar* bar = footer()) {
    s.tray = false;
    s.previousFooter = bar->leftText();
    s.footerText = message;
    bar->setText(message.c_str(), nullptr);
  } else {
    return;
  }
  s.shown = true;
  if (System::MessageLoop::isLoopThread()) {
    try {
      s.timer.set(kShowMs, &removeNotifyIcon);
    } catch (const std::exception&) {
      // Logged where it was built; the notice then stays until the next one or the end of the program.
    }
  }
}

bool NotifyIcon::isShown() { return state().shown; }

bool NotifyIcon::inNotificationArea() { return state().shown && state().tray; }

void removeNotifyIcon() {
  State& s = state();
  if (!s.shown) return;
  if (s.tray) {
    Platform::TrayNotice::remove();
  } else if (FooterBar* bar = footer()) {
    if (bar->leftText() == s.footerText) bar->setText(s.previousFooter.c_str(), nullptr);
  }
  s.shown = false;
  s.footerText.clear();
  s.previousFooter.clear();
  try {
    s.timer.clear();
  } catch (const std::exception&) {
  }
}

}  // namespace Window
