#include "window/StyleMetrics.h"

#include "system/StyleValueRegistry.h"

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
using Setting::StyleValueRegistry;

int layout(SettingService& settings, const char* key) { return settings.layout().getValue(key).toInt(); }
int layout(SettingService& settings, const char* key, int defaultValue) {
  return settings.layout().getValue(key).toInt(defaultValue);
}

// In table order: the registry runs them in this order.
const bool bound[] = {
    StyleValueRegistry::add(StyleMetrics::windowSeparatorSize,
                            [](SettingService& s) { return layout(s, "WindowSeparatorSize", 5); }),
    StyleValueRegistry::add(StyleMetrics::footerHeight,
                            [](SettingService& s) { return layout(s, "FooterHeight", 24); }),
    StyleValueRegistry::add(StyleMetrics::scrollBarSize,
                            [](SettingService& s) { return layout(s, "ScrollBarSize", 20); }),
    StyleValueRegistry::add(StyleMetrics::settingItemHeight,
                            [](SettingService& s) { return layout(s, "SettingItemHeight"); }),
    StyleValueRegistry::add(StyleMetrics::settingItemRowHeight,
                            [](SettingService& s) { return layout(s, "SettingItemHeight") + 2; }),
    StyleValueRegistry::add(StyleMetrics::explorerHeaderHeight,
                            [](SettingService& s) { return layout(s, "ExplorerHeaderHeight"); }),
    StyleValueRegistry::add(StyleMetrics::titleHeaderHeight,
                            [](SettingService& s) { return layout(s, "TitleHeaderHeight", 22); }),
    StyleValueRegistry::add(StyleMetrics::listItemHeight,
                            [](SettingService& s) { return layout(s, "ListItemHeight"); }),
};

}  // namespace

}  // namespace Window
