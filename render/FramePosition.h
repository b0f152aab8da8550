#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace Render {

// The frames of one object as frame positions are computed from them: first and last frame (inclusive) and
// the inner section boundaries as strictly increasing offsets from the first frame. n boundaries make n + 1
// sections and n + 2 points. The view does not own the boundaries.
struct ObjectFrames {
  int32_t start = 0;
  int32_t end = 0;
  std::span<const int32_t> sections;

  int32_t pointCount() const { return static_cast<int32_t>(sections.size()) + 2; }
};

// Where a frame lies inside an object.
struct FramePosition {
  int32_t sectionIndex = 0;
  int32_t sectionCount = 1;
  double sectionOffset = 0.0;  // frames since the section began
  int32_t sectionLength = 1;   // at least 1
  double progress = 0.0;       // (frame - start) / max(end - start, 1)

  static FramePosition calculate(const ObjectFrames& object, int32_t frame, double frameD) {
    const int32_t relative = frame - object.start;
    const auto& sections = object.sections;
    const int32_t count = static_cast<int32_t>(sections.size());
    // The number of boundaries at or before the frame is the section index.
    const int32_t index =
        static_cast<int32_t>(std::upper_bound(sections.begin(), sections.end(), relative) - sections.begin());
    const int32_t sectionStart = index == 0 ? 0 : sections[index - 1];
    const int32_t sectionEnd = index == count ? object.end - object.start : sections[index];
    FramePosition position;
    position.sectionIndex = index;
    position.sectionCount = count + 1;
    position.sectionOffset = frameD - static_cast<double>(object.start + sectionStart);
    position.sectionLength = std::max(sectionEnd - sectionStart, 1);
    position.progress = (frameD - object.start) / std::max(object.end - object.start, 1);
    return position;
  }
};

}  // namespace Render
