#pragma once

namespace Platform {

// Makes the settings service take the desktop's input metrics (key repeat, caret blink, drag distance,
// double-click time, DPI) from Qt's style hints. Call once a Qt application object exists and before the
// settings service is first acquired; without it the service keeps its defaults.
void installInputMetricsProvider();

}  // namespace Platform
