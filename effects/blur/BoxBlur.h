#pragma once

#include <cstdint>
#include <memory>

#include "media/gpu/ComputeShader.h"
#include "media/gpu/PixelShader.h"

namespace Gpu {
class Buffer;
}

namespace Media {
class ResourceBuffer;
}

namespace Effect {

// The shared blur stage: a separable blur of two box passes per axis (a tent-shaped response), in three edge
// modes. The two boxes of an axis run as one tent pass (rounded once, not after each box) while the tent's
// weights fit the exact sums, else as two box passes. Passes run as compute shaders whose invocations slide
// running sums along their lines, so their cost per texel does not depend on the radius; the pixel form, which
// sums every window, gives the same bits and is kept as the direct reference (tests and benchmarks choose it
// by Engine). The "ぼかし" prototype owns one and lends it to every effect that blurs.
//
// Every pass takes ownership of its image and returns a new one (or the same one for a radius of 0). Passes
// draw through the shared GPU context; callers on other threads are serialised by its lock.
class BoxBlur {
 public:
  using Image = std::unique_ptr<Media::ResourceBuffer>;

  enum Mode : int {
    kExpand = 0,            // the image grows by 2 x radius per blurred axis; zero outside
    kFixedTransparent = 1,  // size kept; zero outside
    kFixedClamp = 2,        // size kept; outside reads the nearest edge texel
  };
  // kAuto is the compute form: it is faster than the pixel form from the smallest radius on.
  enum class Engine { kAuto, kPixel, kCompute };

  // The longest pass the exact sums allow (windows below 2^20 texels); longer radii are cut to it.
  static constexpr int32_t kMaxPassRadius = 524287;
  // The heaviest tent, (2a + 1)(2b + 1), that one pass sums with the box passes' bound on texel values.
  static constexpr int64_t kMaxTentWeight = 32767;
  // The compute form's lines per work group: rows of a horizontal pass (one per invocation), columns of a
  // vertical one (eight per invocation) (effects/shaders/BoxBlurCompute.hlsli).
  static constexpr uint32_t kRowsPerGroup = 8;
  static constexpr uint32_t kColumnsPerGroup = 64;

  // Loads the box and tent passes' shaders (pixel and compute, by mode and axis) and their constant buffers.
  BoxBlur();
  ~BoxBlur();
  BoxBlur(const BoxBlur&) = delete;
  BoxBlur& operator=(const BoxBlur&) = delete;

  // The horizontal and vertical radii of a range: a positive aspect shortens the vertical one to
  // trunc((1 - aspect) x range), a negative one the horizontal one to trunc((1 + aspect) x range), below 1
  // counting as 0 (single precision).
  static void splitRadius(int32_t range, float aspect, int32_t& horizontal, int32_t& vertical);

  // The boxes: vertical V - V/2 and V/2, then horizontal H - H/2 and H/2 (a tent pass per axis where it fits).
  // Range 0 (or less) returns the image itself.
  Image blur(Image image, int32_t range, float aspect, int mode, Engine engine = Engine::kAuto);
  // One growing pass per axis with the same radius (vertical first). Radius 0 returns the image itself.
  Image blurSinglePass(Image image, int32_t radius, Engine engine = Engine::kAuto);
  // One box pass along an axis.
  Image pass(Image image, int32_t radius, int mode, bool vertical, bool compute);
  // The box passes of radius first, then second, along an axis: one tent pass when its weight is at most
  // kMaxTentWeight, else two box passes.
  Image tentPass(Image image, int32_t first, int32_t second, int mode, bool vertical, bool compute);

 private:
  Media::PixelShader pixel_[3][2];  // by mode, then horizontal and vertical
  Media::ComputeShader compute_[3][2];
  Media::PixelShader tentPixel_[3][2];
  Media::ComputeShader tentCompute_[3][2];
  std::shared_ptr<Gpu::Buffer> constants_;
  std::shared_ptr<Gpu::Buffer> tentConstants_;
};

}  // namespace Effect
