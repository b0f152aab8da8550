/*
 * Registers a callback with the settings service that fills InputMetrics from Qt's style hints and
 * primary screen. Each value is written only when Qt reports a positive number, so otherwise the
 * service's default stays, and nothing is changed while no application object exists.
 */
#include "platform/qt/QtInputMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

#include "system/SettingService.h"

namespace Platform {

void installInputMetricsProvider() {
  Setting::SettingService::setMetricsProvider([](Setting::InputMetrics& metrics) {
    if (!QGuiApplication::instance()) return;
    const QStyleHints* hints = QGuiApplication::styleHints();
    int rate = hints->keyboardAutoRepeatRate();  // repeats per second
    // Repeats per second to milliseconds between repeats: 25 per second gives 40.
    if (rate > 0) metrics.keyRepeatInterval = 1000 / rate;
    // Qt gives the whole on-off cycle; the caret blink time is one phase.
    int flash = hints->cursorFlashTime();
    if (flash > 0) metrics.caretBlinkTime = flash / 2;
    int distance = hints->startDragDistance();
    if (distance > 0) metrics.dragWidth = metrics.dragHeight = distance;
    int doubleClick = hints->mouseDoubleClickInterval();
    if (doubleClick > 0) metrics.doubleClickTime = doubleClick;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // Rounded to the nearest whole DPI: 95.6 gives 96.
      int dpi = static_cast<int>(screen->logicalDotsPerInch() + 0.5);
      if (dpi > 0) metrics.systemDpi = dpi;
    }
  });
}

}  // namespace Platform
