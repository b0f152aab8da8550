#pragma once

#include <cstdint>

namespace Platform {

// Value types of the 2-D drawing layer. Coordinates are pixels (one device-independent pixel is one pixel),
// origin at the top-left corner, y growing downwards.
struct DrawPoint {
  float x = 0.0f;
  float y = 0.0f;
};

struct DrawRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// An affine matrix applied as x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct DrawMatrix {
  float m11 = 1.0f, m12 = 0.0f;
  float m21 = 0.0f, m22 = 1.0f;
  float dx = 0.0f, dy = 0.0f;
};

// Results of the layer's calls that can fail, as HRESULTs so that callers keep the system's error texts.
constexpr int32_t kDrawOk = 0;
constexpr int32_t kDrawInvalidArgument = static_cast<int32_t>(0x80070057);
constexpr int32_t kDrawOutOfMemory = static_cast<int32_t>(0x8007000E);
// A call made in the wrong state (a geometry opened twice, a sink used after closing, ...).
constexpr int32_t kDrawWrongState = static_cast<int32_t>(0x88990001);
// A font file whose tables cannot be read.
constexpr int32_t kDrawFontUnreadable = static_cast<int32_t>(0x88985002);

}  // namespace Platform
