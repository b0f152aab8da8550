#pragma once

#include <cmath>
#include <cstdint>

#include "effect/EffectItemColor.h"

// Small conversions the built-in filters share.
namespace Effect::FilterMath {

// Halves away from zero, as item values used as pixel counts and radii are rounded.
inline int32_t roundHalfAway(double v) {
  return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

struct Rgb {
  float r, g, b;
};
struct YCbCr {
  float y, cb, cr;
};

// An item colour as floats of byte / 255.
inline Rgb toRgb(const EffectItemColor& color) {
  return {color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f};
}

// BT.601 full range, with the coefficients the shaders use.
inline YCbCr toYCbCr(const Rgb& c) {
  return {0.299f * c.r + 0.587f * c.g + 0.114f * c.b, -0.169f * c.r - 0.331f * c.g + 0.5f * c.b,
          0.5f * c.r - 0.419f * c.g - 0.081f * c.b};
}

}  // namespace Effect::FilterMath
