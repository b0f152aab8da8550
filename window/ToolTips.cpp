/*
 * Keeps one tooltip window for the program in static state, made on first show and released at the
 * end of the message loop or by destroy. The delay passed to show decides how the tooltip goes: a
 * positive delay hides it by timer after that many milliseconds, a negative one leaves it to
 * hideOnInput, and zero keeps it until hide.
 */
#include "window/ToolTips.h"

#include <memory>

#include "platform/qt/NativeWindow.h"
#include "platform/qt/ToolTipWindow.h"
#include "system/EventService.h"
#include "system/Service.h"
#include "system/Timer.h"
#include "system/TranslateService.h"

namespace Window {
namespace {

struct State {
  std::unique_ptr<Platform::ToolTipWindow> window;
  std::wstring text;
  bool active = false;
  int delay = 0;
  // Made by the first delayed show; ended with the window (destroy, the end of the loop), while the loop and the
  // timers' table still exist.
  std::unique_ptr<System::Timer> timer;
};

State& state() {
  static State value;
  return value;
}

std::wstring translated(const wchar_t* text) {
  return Translate::TranslateService::translate(Translate::TranslateService::Kind::Message, text ? text : L"");
}

void initialize() {
  State& s = state();
  if (s.window) return;
  s.window = std::make_unique<Platform::ToolTipWindow>();
  s.text.clear();
  s.active = false;
  // At the end of the message loop the tooltip goes.
  if (Event::EventService* events = System::Service<Event::EventService>::get())
    events->afterLoopListeners.emplace_back([] {
      ToolTips::hide();
      state().window.reset();
      state().timer.reset();
    });
}

}  // namespace

void ToolTips::show(int screenX, int screenY, const wchar_t* text, int delay) {
  initialize();
  State& s = state();
  if (delay != 0) {
    s.delay = delay;
    if (delay > 0) {
      if (!s.timer) s.timer = std::make_unique<System::Timer>();
      s.timer->set(delay, [] {
        if (state().delay != 0 && state().active) hide();
      });
    }
  } else {
    s.delay = 0;
    if (s.timer) s.timer->clear();
  }
  std::wstring shown = translated(text);
  if (shown.size() > kMaxText) shown.resize(kMaxText);
  // The window's text is set only when it changes, so a repeated show with the same text only
  // moves the window.
  if (shown != s.text) {
    s.text = shown;
    s.window->setText(s.text);
  }
  s.window->moveTo(screenX, screenY);
  if (!s.active) {
    s.window->show();
    s.active = true;
  }
  // Only the right edge is kept on the screens.
  int left = 0, top = 0, right = 0, bottom = 0;
  Platform::NativeWindow::virtualScreen(left, top, right, bottom);
  // Measured after the text is set, so the width fits it: at x 1800 with a width of 200 and a
  // right edge of 1920 the overhang is 80, and the tip moves to 1720.
  const int overhang = screenX + s.window->width() - right;
  if (overhang > 0) s.window->moveTo(screenX - overhang, screenY);
}

void ToolTips::hide() {
  State& s = state();
  if (!s.active) return;
  s.active = false;
  s.delay = 0;
  if (s.timer) s.timer->clear();
  if (s.window) s.window->hide();
}

void ToolTips::showAtCursor(const wchar_t* text) {
  int x = 0, y = 0;
  Platform::NativeWindow::cursorPos(x, y);
  show(x, y + Platform::NativeWindow::cursorHeight(), text, -1);
}

void ToolTips::showForWindow(const Rect& screenRect, const wchar_t* label, const wchar_t* text) {
  // Only the label is looked up before joining; show then looks up the joined text once more.
  const std::wstring shown = translated(label) + L" " + (text ? text : L"");
  // Placed one pixel below the rectangle's bottom edge.
  show(screenRect.left, screenRect.top + screenRect.height + 1, shown.c_str(), kWindowDelay);
}

void ToolTips::hideOnInput() {
  if (state().active && state().delay < 0) hide();
}

bool ToolTips::isActive() { return state().active; }

int ToolTips::delay() { return state().delay; }

const std::wstring& ToolTips::text() { return state().text; }

Platform::ToolTipWindow* ToolTips::window() { return state().window.get(); }

// Unlike hide, drops the window and the timer, so the next show makes them again.
void ToolTips::destroy() {
  State& s = state();
  s.active = false;
  s.delay = 0;
  s.timer.reset();  // a failure to stop it is logged by the timer
  s.window.reset();
  s.text.clear();
}

}  // namespace Window
