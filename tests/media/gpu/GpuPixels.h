#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/RenderTargetView.h"

// Pixels of small GPU images as floats, for comparing what the shaders drew with the formulas.
namespace kvtest {

using Rgba = std::array<float, 4>;

// Round to nearest even, as the GPU stores half floats (normal and subnormal values; no overflow in the tests).
inline uint16_t toHalf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
  float a = std::fabs(f);
  if (a == 0) return sign;
  int e;
  std::frexp(a, &e);  // a = m * 2^e, m in [0.5, 1)
  int exponent = std::max(e - 1, -14);
  float scaled = std::ldexp(a, 10 - exponent);  // the mantissa with 10 fraction bits as an integer
  uint32_t m = static_cast<uint32_t>(std::nearbyint(scaled));
  if (m >= 2048) {
    m >>= 1;
    ++exponent;
  }
  if (m < 1024) return static_cast<uint16_t>(sign | m);  // subnormal
  return static_cast<uint16_t>(sign | ((exponent + 15) << 10) | (m & 0x3ff));
}
inline float fromHalf(uint16_t h) {
  int e = (h >> 10) & 0x1f, m = h & 0x3ff;
  float v = e == 0 ? std::ldexp(float(m), -24) : std::ldexp(float(m | 0x400), e - 25);
  return (h & 0x8000) ? -v : v;
}
inline float quantize(float f) { return fromHalf(toHalf(f)); }
inline Rgba quantize(const Rgba& c) { return {quantize(c[0]), quantize(c[1]), quantize(c[2]), quantize(c[3])}; }

// What a half-float result may differ from a value computed exactly from half-float inputs: two steps of the
// format at the value's size (its rounding plus the GPU's single-precision arithmetic), at least 2^-14.
inline float halfTolerance(float expected) {
  float a = std::max(std::fabs(expected), 1.0f / 16384);
  int e;
  std::frexp(a, &e);
  return std::ldexp(1.0f, e - 1 - 10) * 2;
}

// A format-10 CPU image from a function of the pixel position.
template <class F>
std::shared_ptr<Media::ImageBuffer> halfImage(uint32_t w, uint32_t h, F pixel) {
  auto image = Media::ImageBuffer::create(10, w, h);
  for (uint32_t y = 0; y < h; ++y) {
    auto* p = reinterpret_cast<uint16_t*>(image->row(y));
    for (uint32_t x = 0; x < w; ++x) {
      Rgba c = pixel(x, y);
      for (int k = 0; k < 4; ++k) p[x * 4 + k] = toHalf(c[k]);
    }
  }
  return image;
}

template <class F>
std::unique_ptr<Media::ResourceBuffer> gpuImage(uint32_t w, uint32_t h, F pixel) {
  return Media::ResourceBuffer::createFromImage(halfImage(w, h, pixel).get());
}
inline std::unique_ptr<Media::ResourceBuffer> gpuImage(uint32_t w, uint32_t h, const Rgba& c) {
  return gpuImage(w, h, [&](uint32_t, uint32_t) { return c; });
}

// A format-10 render buffer cleared to one colour.
inline std::unique_ptr<Media::RenderBuffer> frameOf(uint32_t w, uint32_t h, const Rgba& c) {
  auto frame = std::make_unique<Media::RenderBuffer>(10, Gpu::SampleDesc{1, 0});
  frame->createTexture2D(w, h);
  Media::Direct3DService::Get().context->clearRenderTargetView(frame->createRenderTargetView(), c.data());
  return frame;
}

// The pixels of a format-10 image, row after row.
class Pixels {
 public:
  explicit Pixels(const Media::ImageBuffer& image) : width_(image.width) {
    for (uint32_t y = 0; y < uint32_t(image.height); ++y) {
      const auto* p = reinterpret_cast<const uint16_t*>(image.row(y));
      for (uint32_t x = 0; x < image.width; ++x) {
        values_.push_back({fromHalf(p[x * 4]), fromHalf(p[x * 4 + 1]), fromHalf(p[x * 4 + 2]), fromHalf(p[x * 4 + 3])});
      }
    }
  }
  const Rgba& at(uint32_t x, uint32_t y) const { return values_[size_t(y) * width_ + x]; }

 private:
  uint32_t width_;
  std::vector<Rgba> values_;
};

inline Pixels readPixels(Media::RenderBuffer& frame) { return Pixels(*frame.readImageBuffer()); }
inline Pixels readPixels(Media::ResourceBuffer& image) {
  Media::RenderBuffer copy(image.format, {1, 0});
  copy.createTexture2D(image.width, image.height);
  Media::Direct3DService::Get().context->copyResource(copy.texture, image.texture);
  return Pixels(*copy.readImageBuffer());
}

// Within the half-float tolerance of each expected channel.
inline ::testing::AssertionResult near(const Rgba& got, const Rgba& expected) {
  for (int k = 0; k < 4; ++k) {
    if (!(std::fabs(got[k] - expected[k]) <= halfTolerance(expected[k]))) {
      return ::testing::AssertionFailure() << "channel " << k << ": got (" << got[0] << ", " << got[1] << ", " << got[2]
                                           << ", " << got[3] << "), expected (" << expected[0] << ", " << expected[1]
                                           << ", " << expected[2] << ", " << expected[3] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kvtest
