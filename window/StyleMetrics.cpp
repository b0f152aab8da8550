/*
 * Holds the style's layout sizes as plain statics and, during static initialisation, registers one
 * binder per size with the settings service. The service reads the layout section and stores each
 * binder's result in its static. The values stay 0 until the service runs the binders.
 */
#include "window/StyleMetrics.h"

#include "system/SettingService.h"

namespace Window {

int StyleMetrics::windowSeparatorSize = 0;
int StyleMetrics::footerHeight = 0;
int StyleMetrics::scrollBarSize = 0;
int StyleMetrics::titleHeaderHeight = 0;
int StyleMetrics::settingItemHeight = 0;
int StyleMetrics::settingItemRowHeight = 0;
int StyleMetrics::explorerHeaderHeight = 0;
int StyleMetrics::listItemHeight = 0;

namespace {

using Setting::SettingService;

// The overload without a default serves the sizes the style must give; what toInt returns for an
// absent key is up to the value type.
int layout(SettingService& settings, const char* key) { return settings.layout().getValue(key).toInt(); }
// The default reaches the value through toInt. settingItemRowHeight reads SettingItemHeight again
// instead of using the static, so it does not depend on the order of the binders: a height of 30
// gives 32.
int layout(SettingService& settings, const char* key, int defaultValue) {
  return settings.layout().getValue(key).toInt(defaultValue);
}

// In table order: the settings service runs them in this order.
const bool bound[] = {
    SettingService::bindStyleValue<int>(StyleMetrics::windowSeparatorSize,
                                        [](SettingService& s) { return layout(s, "WindowSeparatorSize", 5); }),
    SettingService::bindStyleValue<int>(StyleMetrics::footerHeight,
                                        [](SettingService& s) { return layout(s, "FooterHeight", 24); }),
    SettingService::bindStyleValue<int>(StyleMetrics::scrollBarSize,
                                        [](SettingService& s) { return layout(s, "ScrollBarSize", 20); }),
    SettingService::bindStyleValue<int>(StyleMetrics::settingItemHeight,
                                        [](SettingService& s) { return layout(s, "SettingItemHeight"); }),
    SettingService::bindStyleValue<int>(StyleMetrics::settingItemRowHeight,
                                        [](SettingService& s) { return layout(s, "SettingItemHeight") + 2; }),
    SettingService::bindStyleValue<int>(StyleMetrics::explorerHeaderHeight,
                                        [](SettingService& s) { return layout(s, "ExplorerHeaderHeight"); }),
    SettingService::bindStyleValue<int>(StyleMetrics::titleHeaderHeight,
                                        [](SettingService& s) { return layout(s, "TitleHeaderHeight", 22); }),
    SettingService::bindStyleValue<int>(StyleMetrics::listItemHeight,
                                        [](SettingService& s) { return layout(s, "ListItemHeight"); }),
};

}  // namespace

}  // namespace Window
