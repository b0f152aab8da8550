/*
 * Checks that the installed Qt metrics provider gives the settings service Qt's style hints, with
 * the caret blink time set to half of Qt's cursor flash time. The provider is cleared afterwards
 * for later tests.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStyleHints>

#include "platform/qt/QtApplication.h"
#include "platform/qt/QtInputMetrics.h"
#include "system/Service.h"
#include "system/SettingService.h"

TEST(QtInputMetrics, SettingsServiceTakesTheStyleHints) {
  Platform::QtApplication::ensure();
  Platform::installInputMetricsProvider();
  System::ServiceRef<Setting::SettingService> settings;
  const QStyleHints* hints = QGuiApplication::styleHints();
  EXPECT_EQ(settings->metrics().doubleClickTime, hints->mouseDoubleClickInterval());
  EXPECT_EQ(settings->metrics().caretBlinkTime, hints->cursorFlashTime() / 2);
  EXPECT_EQ(settings->metrics().dragWidth, hints->startDragDistance());
  Setting::SettingService::setMetricsProvider(nullptr);
}
