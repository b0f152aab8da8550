/*
 * Finds the section that holds a frame by binary search over the boundary offsets, then decides
 * from the section's midpoint whether the frame is nearer the section's end point.
 */
#include "component/setting/SectionState.h"

#include <algorithm>

namespace Component {

SectionState SectionState::at(const Render::ObjectFrames& object, int32_t frame, int32_t mode) {
  const auto& b = object.sections;
  const int32_t n = static_cast<int32_t>(b.size());
  SectionState state;
  state.sectionCount = n + 1;
  const int64_t relative = static_cast<int64_t>(frame) - object.start;
  // Counts the boundaries at or before the frame, so a frame exactly on a boundary falls in the
  // section that starts there.
  const int32_t i = static_cast<int32_t>(
      std::upper_bound(b.begin(), b.end(), relative, [](int64_t value, int32_t offset) { return value < offset; }) -
      b.begin());
  state.shownPoint = state.nearestPoint = i;

  // The last section's distance ends at E, not at E + 1.
  const int64_t span = static_cast<int64_t>(object.end) - object.start;
  int64_t length = 0;
  if (n == 0) length = span;
  else if (i == 0) length = b[0];
  else if (i < n) length = static_cast<int64_t>(b[i]) - b[i - 1];
  else length = span - b[n - 1];
  const int64_t first = i == 0 ? 0 : b[i - 1];
  // For example, with S 0 and b = {10, 30}: frame 21 is in section 1 (first 10, length 20), and 21
  // > 20 makes point 2 the nearest. Frame 20 keeps point 1.
  if (relative > first + length / 2) {
    state.nearestPoint = i + 1;
    if (mode != kSectionEnds) state.shownPoint = i + 1;
  }
  return state;
}

}  // namespace Component
