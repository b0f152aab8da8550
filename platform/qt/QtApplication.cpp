#include "platform/qt/QtApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <clocale>
#include <mutex>
#include <stdexcept>

namespace Platform {
namespace {

// Qt sets the C library's locale from the environment; numbers in files and texts are always read and written
// with '.', so the numeric category goes back to "C" (Qt formats numbers for display through its own locale).
void keepNumbersInTheCLocale() { setlocale(LC_NUMERIC, "C"); }

std::mutex& applicationMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

void QtApplication::ensure() {
  std::lock_guard<std::mutex> lock(applicationMutex());
  if (QCoreApplication::instance()) return;
  // Qt keeps references to argc and argv for the application's lifetime.
  static int argc = 1;
  static char name[] = "korvane2";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives until the process ends
  keepNumbersInTheCLocale();
}

void QtApplication::ensureWidgets(int& argc, char** argv) {
  std::lock_guard<std::mutex> lock(applicationMutex());
  if (QCoreApplication::instance()) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    throw std::logic_error("Platform::QtApplication::ensureWidgets: a non-widget application exists already");
  }
  // The system draws in device pixels and scales by its own "HighDpiMode".
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  new QApplication(argc, argv);  // lives until the process ends
  keepNumbersInTheCLocale();
}

bool QtApplication::displayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  }
  return false;
}

void QtApplication::ensureWidgets() {
  static int argc = 1;
  static char name[] = "korvane2";
  static char* argv[] = {name, nullptr};
  ensureWidgets(argc, argv);
}

}  // namespace Platform
