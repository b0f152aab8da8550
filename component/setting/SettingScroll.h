#pragma once

#include <cstdint>

namespace Component {

// The vertical scrolling of the object setting window's blocks: a margin below the last block (an eighth of the
// window, kept between one and four rows) so the last block can be scrolled away from the bottom edge.
struct SettingScroll {
  int32_t position = 0;   // the applied scroll position
  int32_t minimum = 0;    // the scroll bar's range
  int32_t maximum = 0;
  int32_t viewStart = 0;  // the scroll bar's view
  int32_t viewEnd = 0;

  // pos: the wanted position; total: the blocks' height; height: the window's; header: the header strip's;
  // row: the row pitch ("SettingItemHeight" + 2).
  static SettingScroll compute(int32_t pos, int32_t total, int32_t height, int32_t header, int32_t row);
};

}  // namespace Component
