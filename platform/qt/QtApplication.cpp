#include "platform/qt/QtApplication.h"

#include <QGuiApplication>
#include <mutex>

namespace Platform {

void QtApplication::ensure() {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  if (QCoreApplication::instance()) return;
  // Qt keeps references to argc and argv for the application's lifetime.
  static int argc = 1;
  static char name[] = "korvane2";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives until the process ends
}

}  // namespace Platform
