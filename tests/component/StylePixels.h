#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "media/draw/StyleColor.h"

namespace kvtest {

// A style colour (a key of "Color") as the back buffer holds it where it covers a pixel that was `below`
// (0xRRGGBB): a translucent colour blended over it, an opaque one as it is.
inline uint32_t styleOver(const char* key, uint32_t below = 0) {
  const System::ColorRGBA c = Resource::StyleColor::colorOf(Resource::StyleColor::value(key));
  const auto channel = [&](float value, int shift) {
    const float under = static_cast<float>((below >> shift) & 0xFF) / 255.0f;
    return static_cast<uint32_t>((value * c.a + under * (1.0f - c.a)) * 255.0f + 0.5f) << shift;
  };
  return channel(c.r, 16) | channel(c.g, 8) | channel(c.b, 0);
}

// A pixel (0xRRGGBB) that is the expected colour within the rounding of blending, channel by channel.
inline ::testing::AssertionResult pixelIs(uint32_t got, uint32_t expected, int tolerance = 2) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) {
      char text[48];
      std::snprintf(text, sizeof text, "pixel %06X, expected %06X", got, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kvtest
