#pragma once

#include <exception>
#include <string>

namespace Dialog {

// The program's message boxes, user-interface thread only. Each is modal to the main window while the window
// service exists (else to the whole program), then stopping preview playback first, and goes through the
// modal-prompt seam, so tests answer them.
// Captions: "Korvane Laystra", and "Korvane Laystra : Application Exception" for the exception box.

// Formats (at most 1023 characters), logs "show error dialog.\n%s" at ERROR and shows the text untranslated
// with the error icon. Returns the answer (OK).
int showError(const char* format, ...);
// The same for a wide format; the text is looked up in the "Message" table before it is shown.
int showError(const wchar_t* format, ...);
// A finished text (never used as a format): logged, looked up in the "Message" table and shown.
int showErrorText(const std::wstring& text);
// Logs "show exception dialog.\n%s" at ERROR and shows the exception's text untranslated.
void showException(const std::exception& exception);
// The exception box for a text already composed and logged by the caller, untranslated.
void showExceptionText(const std::wstring& text);
// The text (looked up in the "Message" table) with OK and Cancel; true for OK.
bool showConfirm(const wchar_t* text);
// The text (looked up in the "Message" table) with the information icon.
int showInformation(const wchar_t* text);

// From any thread: the box is shown when the user-interface thread's loop reaches the request, so posting never
// waits for the user. The error text is formatted here (at most 1023 characters) and logged and looked up in the
// "Message" table when it is shown. False when the request could not be queued (no message loop).
bool postError(const wchar_t* format, ...);
bool postException(const std::exception& exception);
bool postException(std::exception_ptr exception);

// Makes the system's error reports (System::ErrorReport) show these boxes.
void installErrorReport();

}  // namespace Dialog
