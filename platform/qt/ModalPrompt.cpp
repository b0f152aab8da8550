/*
 * Keeps the installed prompt in one process-wide atomic pointer that install and current read and
 * write. show and showPopupMenu forward to it, and without one they fall back to a logged message
 * or a menu closed with no choice.
 */
#include "platform/qt/ModalPrompt.h"

#include <atomic>

#include "system/Log.h"

namespace Platform {
namespace {

std::atomic<ModalPrompt*> installed{nullptr};

}  // namespace

void ModalPrompt::install(ModalPrompt* prompt) { installed.store(prompt); }

ModalPrompt* ModalPrompt::current() { return installed.load(); }

int ModalPrompt::show(const Message& message) {
  if (ModalPrompt* prompt = current()) return prompt->messageBox(message);
  System::Log::error("Platform::ModalPrompt::show", L"%s\n%s", message.caption.c_str(), message.text.c_str());
  // The fallback answer is AnswerOk for Ok and AnswerNo for YesNo; OkCancel, YesNoCancel and any
  // other value get AnswerCancel.
  switch (message.buttons) {
    case Ok: return AnswerOk;
    case YesNo: return AnswerNo;
    default: return AnswerCancel;
  }
}

int ModalPrompt::popupMenu(NativeMenu&, NativeWindow*, int, int) { return 0; }

int ModalPrompt::showPopupMenu(NativeMenu& menu, NativeWindow* owner, int x, int y) {
  ModalPrompt* prompt = current();
  return prompt ? prompt->popupMenu(menu, owner, x, y) : 0;
}

}  // namespace Platform
