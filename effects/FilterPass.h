#pragma once

#include <cstdint>
#include <memory>

namespace Gpu {
class Buffer;
class BlendState;
}  // namespace Gpu

namespace Media {
class PixelShader;
class ResourceBuffer;
}  // namespace Media

namespace Effect {

// One full-image draw of a filter's pixel shader, with its constants: the block (the buffer's whole size) is
// uploaded into the constant buffer and the buffer bound to pixel slot 0 right before the draw, under the
// context lock. Sources are textures 0 and 1; either may be null.
class FilterPass {
 public:
  using Image = std::unique_ptr<Media::ResourceBuffer>;
  using Constants = std::shared_ptr<Gpu::Buffer>;
  using Blend = std::shared_ptr<Gpu::BlendState>;

  // Into a new image of width x height (cleared, then overwritten), in the working format unless a format is
  // given.
  static Image into(uint32_t width, uint32_t height, Media::PixelShader& shader, Media::ResourceBuffer* source0,
                    Media::ResourceBuffer* source1 = nullptr, const Constants& constants = nullptr,
                    const void* block = nullptr, int format = -1);
  // The format for a pass's output over the source: half float stays half float (work images whose values leave
  // 0..1, which the 8-bit working format would clamp), anything else gives the working format (-1).
  static int keptFormat(const Media::ResourceBuffer& source);
  // Onto an existing image through a blend state (none: overwrite).
  static void onto(Media::ResourceBuffer& target, Media::PixelShader& shader, Media::ResourceBuffer* source0,
                   Media::ResourceBuffer* source1, const Constants& constants, const void* block,
                   const Blend& blend);
};

}  // namespace Effect
