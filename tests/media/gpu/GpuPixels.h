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
#include "system/Service.h"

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
// 8-bit unorm as the GPU stores it: clamped to 0..1, rounded to the nearest of 255 steps.
inline uint8_t toUnorm8(float f) { return static_cast<uint8_t>(std::nearbyint(std::clamp(f, 0.0f, 1.0f) * 255)); }
inline float fromUnorm8(uint8_t v) { return v / 255.0f; }

// The format the product makes its frames, render buffers and caches in ("PixelFormat": 10 half float, the default,
// or 28 8-bit unorm); 10 where no GPU service is running.
inline int workingFormat() {
  const Media::Direct3DService* service = System::Service<Media::Direct3DService>::get();
  return service ? service->pixelFormat : 10;
}
inline bool eightBitFormat(int format) { return format == 28; }

// A value as an image of the format stores it.
inline float quantizeIn(int format, float f) {
  return eightBitFormat(format) ? fromUnorm8(toUnorm8(f)) : fromHalf(toHalf(f));
}
// As the working format stores it, for references computed from what the GPU holds.
inline float quantize(float f) { return quantizeIn(workingFormat(), f); }
// A premultiplied colour as the GPU holds it once uploaded: in 8 bits the image is straight on the CPU, so the
// colour is clamped to its alpha and rounded twice (straight, then premultiplied by the rounded alpha).
inline Rgba quantize(const Rgba& c) {
  if (!eightBitFormat(workingFormat())) return {quantize(c[0]), quantize(c[1]), quantize(c[2]), quantize(c[3])};
  const float alpha = fromUnorm8(toUnorm8(c[3]));
  Rgba held{0, 0, 0, alpha};
  if (c[3] <= 0) return held;
  for (int k = 0; k < 3; ++k) held[k] = fromUnorm8(toUnorm8(fromUnorm8(toUnorm8(c[k] / c[3])) * alpha));
  return held;
}

// What a half-float result may differ from a value computed exactly from half-float inputs: two steps of the
// format at the value's size (its rounding plus the GPU's single-precision arithmetic), at least 2^-14.
inline float halfTolerance(float expected) {
  float a = std::max(std::fabs(expected), 1.0f / 16384);
  int e;
  std::frexp(a, &e);
  return std::ldexp(1.0f, e - 1 - 10) * 2;
}
// The same for a result of the working format: in 8 bits, two steps of 1/255 (the result's rounding plus the
// rounding of the 8-bit inputs and intermediate passes it was drawn from).
inline float formatTolerance(float expected) {
  return eightBitFormat(workingFormat()) ? std::max(halfTolerance(expected), 2.0f / 255) : halfTolerance(expected);
}

// A test's own tolerance, made at least two 8-bit steps where the frames are 8-bit: what a value drawn through 8-bit
// images and passes may differ by, however exact the half-float picture is.
// One step where the result is a single rounding of an exact value (a kernel weight, a sum of 8-bit inputs).
inline float pictureTolerance(float tolerance, float steps = 2) {
  return eightBitFormat(workingFormat()) ? std::max(tolerance, steps / 255 + 1e-6f) : tolerance;
}
// What the working format holds of an expected value: in 8 bits, nothing below 0 or above 1.
inline float heldByFormat(float value) {
  return eightBitFormat(workingFormat()) ? std::clamp(value, 0.0f, 1.0f) : value;
}
inline Rgba heldByFormat(const Rgba& c) {
  return {heldByFormat(c[0]), heldByFormat(c[1]), heldByFormat(c[2]), heldByFormat(c[3])};
}

// A CPU image of a format (10 half float or 28 8-bit unorm) from a function of the pixel position giving
// premultiplied colours, as the GPU holds them. An 8-bit CPU image holds straight alpha (its upload premultiplies
// it), so the colour is divided by alpha here: what reaches the GPU is the colour rounded twice, as the product's
// own 8-bit pictures are.
template <class F>
std::shared_ptr<Media::ImageBuffer> imageIn(int format, uint32_t w, uint32_t h, F pixel) {
  auto image = Media::ImageBuffer::create(format, w, h);
  for (uint32_t y = 0; y < h; ++y) {
    auto* half = reinterpret_cast<uint16_t*>(image->row(y));
    uint8_t* unorm = image->row(y);
    for (uint32_t x = 0; x < w; ++x) {
      const Rgba c = pixel(x, y);
      for (int k = 0; k < 4; ++k) {
        if (!eightBitFormat(format)) {
          half[x * 4 + k] = toHalf(c[k]);
        } else if (k == 3) {
          unorm[x * 4 + k] = toUnorm8(c[3]);
        } else {
          unorm[x * 4 + k] = c[3] > 0 ? toUnorm8(c[k] / c[3]) : 0;
        }
      }
    }
  }
  return image;
}
// A format-10 CPU image, for the shaders' formulas in half float whatever the working format.
template <class F>
std::shared_ptr<Media::ImageBuffer> halfImage(uint32_t w, uint32_t h, F pixel) {
  return imageIn(10, w, h, pixel);
}

// A GPU image in the working format, as the product's sources make theirs.
template <class F>
std::unique_ptr<Media::ResourceBuffer> gpuImage(uint32_t w, uint32_t h, F pixel) {
  return Media::ResourceBuffer::createFromImage(imageIn(workingFormat(), w, h, pixel).get());
}
inline std::unique_ptr<Media::ResourceBuffer> gpuImage(uint32_t w, uint32_t h, const Rgba& c) {
  return gpuImage(w, h, [&](uint32_t, uint32_t) { return c; });
}

// A render buffer in the working format cleared to one colour.
inline std::unique_ptr<Media::RenderBuffer> frameOf(uint32_t w, uint32_t h, const Rgba& c) {
  auto frame = std::make_unique<Media::RenderBuffer>(workingFormat(), Gpu::SampleDesc{1, 0});
  frame->createTexture2D(w, h);
  Media::Direct3DService::Get().context->clearRenderTargetView(frame->createRenderTargetView(), c.data());
  return frame;
}

// The pixels of a format-10 or format-28 image as floats, row after row.
class Pixels {
 public:
  explicit Pixels(const Media::ImageBuffer& image) : width_(image.width), format_(image.format) {
    EXPECT_TRUE(image.format == 10 || eightBitFormat(image.format)) << "format " << image.format << " read as pixels";
    for (uint32_t y = 0; y < uint32_t(image.height); ++y) {
      const auto* half = reinterpret_cast<const uint16_t*>(image.row(y));
      const uint8_t* unorm = image.row(y);
      for (uint32_t x = 0; x < image.width; ++x) {
        Rgba c;
        for (int k = 0; k < 4; ++k) {
          c[k] = eightBitFormat(format_) ? fromUnorm8(unorm[x * 4 + k]) : fromHalf(half[x * 4 + k]);
        }
        values_.push_back(c);
      }
    }
  }
  const Rgba& at(uint32_t x, uint32_t y) const { return values_[size_t(y) * width_ + x]; }
  int format() const { return format_; }

 private:
  uint32_t width_;
  int format_;
  std::vector<Rgba> values_;
};

inline Pixels readPixels(Media::RenderBuffer& frame) { return Pixels(*frame.readImageBuffer()); }
inline Pixels readPixels(Media::ResourceBuffer& image) {
  Media::RenderBuffer copy(image.format, {1, 0});
  copy.createTexture2D(image.width, image.height);
  Media::Direct3DService::Get().context->copyResource(copy.texture, image.texture);
  return Pixels(*copy.readImageBuffer());
}

// Within the working format's tolerance of each expected channel, as far as the format holds it.
inline ::testing::AssertionResult near(const Rgba& got, const Rgba& wanted) {
  const Rgba expected = heldByFormat(wanted);
  for (int k = 0; k < 4; ++k) {
    if (!(std::fabs(got[k] - expected[k]) <= formatTolerance(expected[k]))) {
      return ::testing::AssertionFailure() << "channel " << k << ": got (" << got[0] << ", " << got[1] << ", " << got[2]
                                           << ", " << got[3] << "), expected (" << expected[0] << ", " << expected[1]
                                           << ", " << expected[2] << ", " << expected[3] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kvtest
