#pragma once

#include <exception>
#include <string>

namespace System::ErrorReport {

// The exception box and the error box of the window framework, which installs them. Until then (and in
// programs without windows) the texts go to the log at ERROR, so nothing is lost.
using ExceptionHandler = void (*)(const std::exception& exception);
using ErrorHandler = void (*)(const std::wstring& message);
void install(ExceptionHandler exceptionHandler, ErrorHandler errorHandler);
// True while boxes of the window framework take the texts (not the log).
bool isInstalled();

void showException(const std::exception& exception);
// The message is shown as it is, never used as a format.
void showError(const std::wstring& message);

}  // namespace System::ErrorReport
