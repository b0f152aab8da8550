/*
 * Builds and shows the program's modal message boxes and queues error boxes to be shown later.
 * Every box goes through show, which fills a prompt message and waits for the answer; when the
 * window service exists it first stops preview playback and makes the main window the box's owner.
 * The narrow error path and the exception paths show their text as it is. The wide error,
 * confirmation and information paths first look the text up in the message table. The post
 * functions only hand the request to the event service.
 */
#include "window/MessageBoxes.h"

#include <cstdarg>
#include <stdexcept>

#include "edit/EditHooks.h"
#include "platform/qt/ModalPrompt.h"
#include "system/ErrorReport.h"
#include "system/EventService.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/Text.h"
#include "system/TranslateService.h"
#include "window/WindowService.h"

namespace Dialog {
namespace {

constexpr const wchar_t* kCaption = L"Korvane Laystra";
constexpr const wchar_t* kExceptionCaption = L"Korvane Laystra : Application Exception";

// The box has an owner and stops playback only while the window service exists; before the service
// is made or after it goes, the box is shown without an owner.
int show(std::wstring text, const wchar_t* caption, Platform::ModalPrompt::Icon icon, int buttons) {
  Platform::ModalPrompt::Message message;
  message.caption = caption;
  message.text = std::move(text);
  message.icon = icon;
  message.buttons = buttons;
  if (Window::WindowService* service = System::Service<Window::WindowService>::get()) {
    // Nothing plays behind a box.
    if (const auto& stopPlayback = Edit::EditHooks::get().stopPlayback) stopPlayback();
    message.owner = service->window();
  }
  return Platform::ModalPrompt::show(message);
}

std::wstring translated(const std::wstring& text) {
  return Translate::TranslateService::translate(Translate::TranslateService::Kind::Message, text.c_str());
}

}  // namespace

// Logged before the box blocks; the formatted text is converted from UTF-8 and shown without
// translation.
int showError(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  System::vformatInto(text, sizeof(text), format, args);
  va_end(args);
  System::Log::error("Dialog::showError", "show error dialog.\n%s", text);
  return show(System::utf8ToWide(std::string(text)), kCaption, Platform::ModalPrompt::Icon::Error, Platform::ModalPrompt::Ok);
}

// Logging and translation are left to showErrorText, so the formatted text, not the format, is the
// key looked up in the message table.
int showError(const wchar_t* format, ...) {
  wchar_t text[1024];
  va_list args;
  va_start(args, format);
  System::vformatInto(text, 1024, format, args);
  va_end(args);
  return showErrorText(text);
}

int showErrorText(const std::wstring& text) {
  System::Log::error("Dialog::showError", L"show error dialog.\n%s", text.c_str());
  return show(translated(text), kCaption, Platform::ModalPrompt::Icon::Error, Platform::ModalPrompt::Ok);
}

// Logs here because showExceptionText does not; callers that log their own text call that instead.
void showException(const std::exception& exception) {
  System::Log::error("Dialog::showException", "show exception dialog.\n%s", exception.what());
  showExceptionText(System::utf8ToWide(std::string(exception.what())));
}

void showExceptionText(const std::wstring& text) {
  show(text, kExceptionCaption, Platform::ModalPrompt::Icon::Error, Platform::ModalPrompt::Ok);
}

bool showConfirm(const wchar_t* text) {
  return show(translated(text), kCaption, Platform::ModalPrompt::Icon::Warning, Platform::ModalPrompt::OkCancel) ==
         Platform::ModalPrompt::AnswerOk;
}

int showInformation(const wchar_t* text) {
  return show(translated(text), kCaption, Platform::ModalPrompt::Icon::Information, Platform::ModalPrompt::Ok);
}

bool postError(const wchar_t* format, ...) {
  wchar_t text[1024];
  va_list args;
  va_start(args, format);
  System::vformatInto(text, 1024, format, args);
  va_end(args);
  return Event::EventService::postError(text);
}

bool postException(const std::exception& exception) {
  // The text is what the box shows; the copy keeps it whatever the exception's type.
  return postException(std::make_exception_ptr(std::runtime_error(exception.what())));
}

bool postException(std::exception_ptr exception) {
  return Event::EventService::postException(Event::EventCommandType::ShowException, std::move(exception));
}

// Both kinds of report end in a box: exceptions in the untranslated exception box, messages
// through showErrorText with logging and translation.
void installErrorReport() {
  System::ErrorReport::install([](const std::exception& exception) { showException(exception); },
                               [](const std::wstring& message) { showErrorText(message); });
}

}  // namespace Dialog
