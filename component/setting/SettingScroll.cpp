/*
 * Clamps a wanted scroll position and derives the scroll bar's range and view, leaving a margin
 * below the blocks.
 */
#include "component/setting/SettingScroll.h"

#include <algorithm>

namespace Component {

SettingScroll SettingScroll::compute(int32_t pos, int32_t total, int32_t height, int32_t header, int32_t row) {
  const int32_t margin = std::clamp(height / 8, row, std::max(row, 4 * row));
  // Height 400, row 20, total 1000, header 30: margin 50, limit 1000 - 400 + 30 + 50 = 680.
  const int32_t limit = std::max(0, total - height + header + margin);
  SettingScroll scroll;
  scroll.position = std::clamp(pos, 0, limit);
  scroll.minimum = std::min(0, total + margin);
  scroll.maximum = total + margin;
  scroll.viewStart = scroll.position;
  scroll.viewEnd = scroll.position + height - header;
  return scroll;
}

}  // namespace Component
