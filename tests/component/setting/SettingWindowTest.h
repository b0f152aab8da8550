#pragma once

#include <memory>

#include "component/setting/SettingTestSupport.h"
#include "edit/Object.h"
#include "platform/qt/WindowInput.h"
#include "window/WindowClient.h"

namespace kvtest {

// The object setting window's fixture with the helpers of the windows beside it (colour, text).
class SettingWindowFixture : public SettingFixture {
 protected:
  using SettingFixture::add;
  // An object of the named first effect over frames 0 to 99.
  static std::shared_ptr<Edit::Object> add(const wchar_t* effect, int32_t layer) { return add(effect, layer, 0, 99); }
  static Effect::EffectService& registry() { return *Effect::EffectService::instance(); }
  template <class T>
  static T& first(const std::shared_ptr<Edit::Object>& object) {
    return dynamic_cast<T&>(*object->effects.front());
  }
  // Shows a docked window and lays the windows out.
  static void show(Window::WindowClient& window) {
    if (window.isHidden()) window.toggleVisible();
    Platform::WindowInput::processEvents();
  }
  // A click in a rectangle of the client area: at its centre, or at an offset from its corner.
  void clickAt(const Window::Rect& r, int dx = -1, int dy = -1) {
    const int x = r.left + (dx < 0 ? r.width / 2 : dx), y = r.top + (dy < 0 ? r.height / 2 : dy);
    input->move(x, y);
    input->press(x, y);
    input->release(x, y);
  }
};

}  // namespace kvtest
