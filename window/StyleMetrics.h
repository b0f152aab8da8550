#pragma once

namespace Window {

// The style file's layout sizes that the window framework and the windows read as plain values, filled once by
// the settings service at start-up (0 until then). The default font family is Media::FontManager::defaultFamily.
struct StyleMetrics {
  static int windowSeparatorSize;   // "WindowSeparatorSize", 5 when empty
  static int footerHeight;          // "FooterHeight", 24
  static int scrollBarSize;         // "ScrollBarSize", 20
  static int titleHeaderHeight;     // "TitleHeaderHeight", 22
  static int settingItemHeight;     // "SettingItemHeight", required
  static int settingItemRowHeight;  // "SettingItemHeight" + 2
  static int explorerHeaderHeight;  // "ExplorerHeaderHeight", required
  static int listItemHeight;        // "ListItemHeight", required
};

}  // namespace Window
