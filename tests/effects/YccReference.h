#pragma once

#include "effects/FilterTestSupport.h"

namespace kvtest {

// BT.601 full range with the coefficients of the shaders.
inline std::array<float, 3> toYcc(float r, float g, float b) {
  return {0.299f * r + 0.587f * g + 0.114f * b, -0.169f * r - 0.331f * g + 0.5f * b, 0.5f * r - 0.419f * g - 0.081f * b};
}
inline std::array<float, 3> fromYcc(float y, float cb, float cr) {
  return {y + 1.402f * cr, y - 0.344f * cb - 0.714f * cr, y + 1.772f * cb};
}

}  // namespace kvtest
