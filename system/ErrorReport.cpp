/*
 * Holds the two report handlers as atomic function pointers, so install may run on one thread
 * while another shows a report; both start as log writers.
 */
#include "system/ErrorReport.h"

#include <atomic>

#include "system/Log.h"

namespace System::ErrorReport {
namespace {

void logException(const std::exception& exception) {
  Log::error("Dialog::showException", "show exception dialog.\n%s", exception.what());
}

void logError(const std::wstring& message) { Log::error("Dialog::showError", L"%s", message.c_str()); }

std::atomic<ExceptionHandler> exceptionHandler{&logException};
std::atomic<ErrorHandler> errorHandler{&logError};

}  // namespace

void install(ExceptionHandler onException, ErrorHandler onError) {
  // A null argument restores the log writer, so a stored handler is never null.
  exceptionHandler.store(onException ? onException : &logException);
  errorHandler.store(onError ? onError : &logError);
}

// True only when both handlers have been replaced.
bool isInstalled() { return exceptionHandler.load() != &logException && errorHandler.load() != &logError; }

void showException(const std::exception& exception) { exceptionHandler.load()(exception); }

void showError(const std::wstring& message) { errorHandler.load()(message); }

}  // namespace System::ErrorReport
