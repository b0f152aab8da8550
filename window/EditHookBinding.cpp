/*
 * Fills the edit model's hook table with lambdas that look each service up only when called. If a
 * service is absent, its hook falls back: no footer text, release code 0, no capture. It then
 * installs the dialog hooks and gives the window service its close check.
 */
#include "window/EditHookBinding.h"

#include "edit/EditHooks.h"
#include "edit/EditService.h"
#include "platform/qt/VirtualKey.h"
#include "system/Service.h"
#include "window/FooterBar.h"
#include "window/MessageBoxes.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/dialog/DialogHooks.h"

namespace Window {

void installEditHooks() {
  Edit::EditHooks& hooks = Edit::EditHooks::get();
  hooks.askOkCancel = [](const std::wstring& text) { return Dialog::showConfirm(text.c_str()); };
  hooks.showApplicationException = [](const std::wstring& text) { Dialog::showExceptionText(text); };
  // The edit model's messages (loading, saving) show in place of the footer's texts and leave them as they are.
  hooks.setFooterMessage = [](const std::wstring& message) {
    if (WindowService* windows = System::Service<WindowService>::get())
      if (FooterBar* footer = windows->footer()) footer->setProgress(message.c_str(), nullptr, 0.0f);
  };
  hooks.isCtrlDown = [] { return Platform::VirtualKey::isDown(Platform::VirtualKey::Control); };
  // The edit model's release receiver is the mouse service's key target.
  hooks.getReleaseReceiverCode = []() -> uint32_t {
    WindowMouseService* mouse = System::Service<WindowMouseService>::get();
    return mouse ? static_cast<uint32_t>(mouse->keyTargetKey()) : 0;
  };
  hooks.setReleaseReceiver = [](WindowMouse* control, uint32_t code) {
    if (WindowMouseService* mouse = System::Service<WindowMouseService>::get())
      mouse->setKeyTarget(control, static_cast<int>(code));
  };
  hooks.hasMouseCapture = [] {
    WindowMouseService* mouse = System::Service<WindowMouseService>::get();
    return mouse && mouse->window() && mouse->window()->hasCapture();
  };

  Dialog::DialogHooks::install();

  // With no edit service there is nothing unsaved to lose, so the main window may close.
  WindowService::require().confirmClose = [] {
    Edit::EditService* edit = System::Service<Edit::EditService>::get();
    return !edit || edit->confirmDiscard();
  };
}

}  // namespace Window
