#pragma once

#include <cstdint>

#include "render/FramePosition.h"

namespace Component {

// Which section point of the shown object the numeric item controls show and edit for a frame. With the start S,
// the inclusive end E and the boundaries b[0] < ... < b[n-1] (offsets from S), the points are P0 = S,
// Pk = S + b[k-1] and P(n+1) = E + 1; section i runs from Pi to P(i+1) - 1.
struct SectionState {
  // The section view modes of the setting window's "SectionViewMode".
  enum Mode : int32_t { kOneValue = 0, kTwoPointsOnly = 1, kSectionEnds = 2 };

  // Number of sections (boundaries + 1); 0 until computed.
  int32_t sectionCount = 0;
  // The point whose values the numeric controls show and edit.
  int32_t shownPoint = 0;
  // The point nearest to the frame.
  int32_t nearestPoint = 0;

  // The state for a frame. A frame past the middle of its section is nearer the section's end point, which the
  // controls then show, except in the mode that shows both ends of the section (the start point stays shown).
  static SectionState at(const Render::ObjectFrames& object, int32_t frame, int32_t mode);
};

}  // namespace Component
