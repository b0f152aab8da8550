#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "effects/RenderTestSupport.h"
#include "effects/SharedBlurStage.h"
#include "media/resource/BlurStage.h"
#include "render/ResourceCache.h"

namespace kvtest {

// A box blur on the CPU that stands in for the shared blur stage while "ぼかし" is not registered: one pass of
// radius range per axis (aspect 0), growing by the radius on each side (mode 0), or keeping the size with
// transparent (1) or repeated (2) edges. Tests read what the stage in force returns, so the real one passes too.
class StandInBlurStage : public Effect::EffectBase, public Resource::BlurStage {
 public:
  StandInBlurStage() : EffectBase(L"ぼかし", kFilter, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<StandInBlurStage>(); }
  std::unique_ptr<Media::ResourceBuffer> blur(std::unique_ptr<Media::ResourceBuffer> image, int range, float,
                                              int mode) override {
    if (range <= 0 || !image) return image;
    const int w = static_cast<int>(image->width), h = static_cast<int>(image->height);
    const Pixels source = readPixels(*image);
    const int grow = mode == kGrow ? range : 0;
    const int ow = w + 2 * grow, oh = h + 2 * grow;
    const auto texel = [&](int x, int y) -> Rgba {
      if (mode == 2) return source.at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
      if (x < 0 || y < 0 || x >= w || y >= h) return {0, 0, 0, 0};
      return source.at(x, y);
    };
    const float divide = 1.0f / static_cast<float>((2 * range + 1) * (2 * range + 1));
    std::vector<Rgba> out(static_cast<size_t>(ow) * oh);
    for (int y = 0; y < oh; ++y) {
      for (int x = 0; x < ow; ++x) {
        Rgba sum{0, 0, 0, 0};
        for (int j = -range; j <= range; ++j) {
          for (int i = -range; i <= range; ++i) {
            const Rgba t = texel(x - grow + i, y - grow + j);
            for (int k = 0; k < 4; ++k) sum[k] += t[k];
          }
        }
        for (float& v : sum) v *= divide;
        out[static_cast<size_t>(y) * ow + x] = sum;
      }
    }
    return gpuImage(ow, oh, [&](uint32_t x, uint32_t y) { return out[static_cast<size_t>(y) * ow + x]; });
  }
};

// Runs single filters of the built-in catalogue on small images, as the effect of an object from frame 0 to 30
// in the 64 x 36 scene at 30 frames per second, drawing into a 64 x 36 frame.
class FilterRunTest : public ObjectRenderTest {
 protected:
  using Holder = Effect::EffectBase::ImageHolder;

  void SetUp() override {
    ObjectRenderTest::SetUp();
    if (registry->lookupEffect(L"ぼかし") == nullptr) registry->registerEffect<StandInBlurStage>();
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

  template <class T>
  std::shared_ptr<T> make(const wchar_t* name) {
    auto effect = std::dynamic_pointer_cast<T>(registry->createEffect(name));
    EXPECT_TRUE(effect) << "not registered";
    return effect;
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

inline ::testing::AssertionResult nearTo(const Rgba& got, const Rgba& expected, float tolerance) {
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
