#include "platform/qt/QtApplication.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>
#include <atomic>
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

std::function<void()>& displayLostHandler() {
  static std::function<void()> handler;
  return handler;
}

QtMessageHandler previousMessageHandler = nullptr;
std::atomic<bool> displayLost{false};

bool onUserInterfaceThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

bool x11ConnectionBroken() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  return connection && xcb_connection_has_error(connection) != 0;
}

// The X11 platform warns ("The X11 connection broke ...") just before it calls exit(), from its event processing
// or from Xlib's fatal I/O error handler: the last moment at which the whole process is still standing. The
// connection's own error state decides, not the warning's wording.
void onToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (previousMessageHandler) previousMessageHandler(type, context, text);
  if (!onUserInterfaceThread() || !x11ConnectionBroken() || displayLost.exchange(true)) return;
  if (const std::function<void()> handler = displayLostHandler()) handler();
}

}  // namespace

void QtApplication::setDisplayLostHandler(std::function<void()> handler) {
  static const bool installed = [] {
    previousMessageHandler = qInstallMessageHandler(&onToolkitMessage);
    return true;
  }();
  (void)installed;
  displayLostHandler() = std::move(handler);
}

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
