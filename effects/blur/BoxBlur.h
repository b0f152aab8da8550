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

// The shared blur stage: a separable box blur of two passes per axis (a tent-shaped response), in three edge
// modes. Each pass runs as a pixel shader, whose cost grows with the radius, or as a compute shader with one
// invocation per line, whose cost per texel does not; both give the same bits. The "ぼかし" prototype owns one
// and lends it to every effect that blurs.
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
  enum class Engine { kAuto, kPixel, kCompute };

  // The combined radius (horizontal plus vertical) from which blur runs its passes as compute shaders, and the
  // radius from which blurSinglePass does.
  static constexpr int32_t kComputeThreshold = 200;
  // The longest pass the exact sums allow (windows below 2^20 texels); longer radii are cut to it.
  static constexpr int32_t kMaxPassRadius = 524287;
  // The compute form's lines per work group (one invocation each).
  static constexpr uint32_t kLinesPerGroup = 16;

  // Loads the six pixel and six compute shaders and the 16-byte constant buffer (width, height, range, divide).
  BoxBlur();
  ~BoxBlur();
  BoxBlur(const BoxBlur&) = delete;
  BoxBlur& operator=(const BoxBlur&) = delete;

  // The horizontal and vertical radii of a range: a positive aspect shortens the vertical one to
  // trunc((1 - aspect) x range), a negative one the horizontal one to trunc((1 + aspect) x range), below 1
  // counting as 0 (single precision).
  static void splitRadius(int32_t range, float aspect, int32_t& horizontal, int32_t& vertical);

  // Four passes: vertical V - V/2, horizontal H - H/2, vertical V/2, horizontal H/2. Range 0 (or less) returns
  // the image itself.
  Image blur(Image image, int32_t range, float aspect, int mode, Engine engine = Engine::kAuto);
  // One growing pass per axis with the same radius (vertical first). Radius 0 returns the image itself.
  Image blurSinglePass(Image image, int32_t radius, Engine engine = Engine::kAuto);
  // One box pass along an axis.
  Image pass(Image image, int32_t radius, int mode, bool vertical, bool compute);

 private:
  Media::PixelShader pixel_[3][2];  // by mode, then horizontal and vertical
  Media::ComputeShader compute_[3][2];
  std::shared_ptr<Gpu::Buffer> constants_;
};

}  // namespace Effect
