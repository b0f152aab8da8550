#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "effects/RenderTestSupport.h"
#include "effects/SharedBlurStage.h"
#include "render/ResourceCache.h"

namespace kvtest {

// The smooth step of t clamped to 0..1: the alpha across a soft edge.
inline float smooth(float t) {
  const float u = std::clamp(t, 0.0f, 1.0f);
  return u * u * (3 - 2 * u);
}

// Runs single filters of the built-in catalogue on small images, as the effect of an object from frame 0 to 30
// in the 64 x 36 scene at 30 frames per second, drawing into a 64 x 36 frame.
class FilterRunTest : public ObjectRenderTest {
 protected:
  using Holder = Effect::EffectBase::ImageHolder;

  void SetUp() override {
    ObjectRenderTest::SetUp();
    frame = frameOf(64, 36, {0, 0, 0, 0});
    carrier = object({L"標準描画"});
    carrier->end = 30;
  }
  void TearDown() override {
    context.reset();
    frame.reset();
    carrier.reset();
    ObjectRenderTest::TearDown();
  }

  // A fresh context of the carrier object at a frame; it stays available as `context` for inspection.
  Render::VideoRenderContext& contextAt(int32_t frameNumber) {
    context = std::make_unique<Render::VideoRenderContext>(contextOf(carrier, *frame, frameNumber));
    context->resourceCache = &cache;
    return *context;
  }
  // The filter's result for the image at a frame, in a fresh context.
  Holder run(Effect::EffectBase& effect, Holder image, int32_t frameNumber = 0) {
    Render::VideoRenderContext& c = contextAt(frameNumber);
    Holder result;
    Holder& output = effect.filterVideo(result, c, std::move(image));
    return std::move(output);
  }

  std::unique_ptr<Media::RenderBuffer> frame;
  std::shared_ptr<Edit::Object> carrier;
  std::unique_ptr<Render::VideoRenderContext> context;
  Render::ResourceCache cache{1 << 24};
};

// A ramp whose texel (x, y) holds red (x + 0.5) / w and green (y + 0.5) / h, opaque: a bilinear sample at a point
// tells where it was taken (red x w, green x h) wherever the point lies between texel centres.
inline std::unique_ptr<Media::ResourceBuffer> rampImage(uint32_t w, uint32_t h) {
  return gpuImage(w, h, [&](uint32_t x, uint32_t y) { return Rgba{(x + 0.5f) / w, (y + 0.5f) / h, 0, 1}; });
}

// Against what the working format holds of the expected colour.
inline ::testing::AssertionResult nearTo(const Rgba& got, const Rgba& wanted, float tolerance) {
  const Rgba expected = heldByFormat(wanted);
  for (int k = 0; k < 4; ++k) {
    if (!(std::fabs(got[k] - expected[k]) <= tolerance)) {
      return ::testing::AssertionFailure() << "channel " << k << ": got (" << got[0] << ", " << got[1] << ", "
                                           << got[2] << ", " << got[3] << "), expected (" << expected[0] << ", "
                                           << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Every pixel of an image against a function of its position; the first few mismatches are reported.
inline void expectPixels(Media::ResourceBuffer& image, const std::function<Rgba(uint32_t, uint32_t)>& expected,
                         float tolerance) {
  const Pixels pixels = readPixels(image);
  int failures = 0;
  for (uint32_t y = 0; y < image.height && failures < 5; ++y) {
    for (uint32_t x = 0; x < image.width && failures < 5; ++x) {
      ::testing::AssertionResult r = nearTo(pixels.at(x, y), expected(x, y), tolerance);
      if (!r) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << r.message();
        ++failures;
      }
    }
  }
}

}  // namespace kvtest
