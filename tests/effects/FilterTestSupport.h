/*
 * CPU-side pictures and comparisons for checking filters against their formulas, and a fixture
 * that runs one filter directly. A CpuImage is built on the CPU, quantized to what the working
 * format can hold, and uploaded; download reads a GPU image back into one. nearImage compares
 * within the format's tolerance, while sameBits demands identical bytes. FilterTest draws an
 * object with 標準描画 into a 4 x 4 transparent frame, and each filter call gets a fresh context of it
 * at frame 0.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "effects/RenderTestSupport.h"

namespace kvtest {

// A picture on the CPU, for comparing filters with their formulas.
struct CpuImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Rgba> pixels;

  CpuImage() = default;
  // The pixel count is multiplied in size_t, so a large width times height does not wrap in 32
  // bits.
  CpuImage(uint32_t w, uint32_t h, const Rgba& fill = {0, 0, 0, 0}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  template <class F>
  static CpuImage from(uint32_t w, uint32_t h, F pixel) {
    CpuImage image(w, h);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) image.at(x, y) = pixel(x, y);
    return image;
  }
  // Row-major: pixel (x, y) sits at y x width + x, so (1, 2) of a 4-wide image is index 9; callers
  // keep x and y inside the image, and get is the checked form.
  Rgba& at(uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; }
  const Rgba& at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
  // Transparent black outside.
  Rgba get(int64_t x, int64_t y) const {
    // The coordinates are 64-bit and signed, so a negative one is caught here: get(-1, 0) gives
    // transparent black.
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    return at(uint32_t(x), uint32_t(y));
  }
  // As the GPU stores it: every channel rounded to the working format.
  CpuImage quantized() const {
    CpuImage q = *this;
    for (Rgba& p : q.pixels) p = quantize(p);
    return q;
  }
  std::unique_ptr<Media::ResourceBuffer> upload() const {
    return gpuImage(width, height, [&](uint32_t x, uint32_t y) { return at(x, y); });
  }
};

inline CpuImage download(Media::ResourceBuffer& image) {
  const Pixels pixels = readPixels(image);
  return CpuImage::from(image.width, image.height, [&](uint32_t x, uint32_t y) { return pixels.at(x, y); });
}

// Every pixel within the working format's tolerance of the expected image as the format holds it (the first few
// differences reported).
inline ::testing::AssertionResult nearImage(const CpuImage& got, const CpuImage& expected, float slack = 1.0f) {
  if (got.width != expected.width || got.height != expected.height) {
    return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height << ", expected "
                                         << expected.width << "x" << expected.height;
  }
  int failures = 0;
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  for (uint32_t y = 0; y < got.height; ++y) {
    for (uint32_t x = 0; x < got.width; ++x) {
      for (int k = 0; k < 4; ++k) {
        // The expected channel is first passed through heldByFormat, and the allowed difference is
        // scaled by slack, so a slack of 2 allows twice the format tolerance; the negated test
        // also counts a NaN as a difference.
        const float e = heldByFormat(expected.at(x, y)[k]), g = got.at(x, y)[k];
        if (!(std::fabs(g - e) <= formatTolerance(e) * slack)) {
          // The first difference turns the result into a failure; only five are described, and the
          // total count is appended after them.
          if (failures++ == 0) result = ::testing::AssertionFailure();
          if (failures <= 5)
            result << "(" << x << ", " << y << ") channel " << k << ": got " << g << ", expected " << e << "; ";
        }
      }
    }
  }
  if (failures > 5) result << failures << " differences";
  return result;
}

// The same bits in every channel of every pixel.
inline ::testing::AssertionResult sameBits(const CpuImage& a, const CpuImage& b) {
  if (a.width != b.width || a.height != b.height) return ::testing::AssertionFailure() << "sizes differ";
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    // Comparing bytes means -0 and 0 differ, while identical NaN bits match; the message shows
    // only the red channel.
    if (std::memcmp(a.pixels[i].data(), b.pixels[i].data(), sizeof(Rgba)) != 0) {
      return ::testing::AssertionFailure() << "pixel " << i % a.width << ", " << i / a.width << " differs: "
                                           << a.pixels[i][0] << " vs " << b.pixels[i][0];
    }
  }
  return ::testing::AssertionSuccess();
}

// Filters run directly, with the context of an object drawing into a small frame.
class FilterTest : public ObjectRenderTest {
 protected:
  using Holder = Effect::EffectBase::ImageHolder;

  void SetUp() override {
    ObjectRenderTest::SetUp();
    subject = object({L"標準描画"});
    frame = frameOf(4, 4, {0, 0, 0, 0});
  }
  void TearDown() override {
    frame.reset();
    subject.reset();
    ObjectRenderTest::TearDown();
  }

  Holder filter(Effect::EffectBase& effect, Holder image) {
    Render::VideoRenderContext context = contextOf(subject, *frame);
    return filter(effect, std::move(image), context);
  }
  Holder filter(Effect::EffectBase& effect, Holder image, Render::VideoRenderContext& context) {
    Holder result;
    // The filter writes into result, and that is what is returned.
    effect.filterVideo(result, context, std::move(image));
    return result;
  }
  // A context for tests that set fields before calling the three-argument filter.
  Render::VideoRenderContext context() { return contextOf(subject, *frame); }

  std::shared_ptr<Edit::Object> subject;
  std::unique_ptr<Media::RenderBuffer> frame;
};

}  // namespace kvtest
