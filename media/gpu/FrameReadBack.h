#pragma once

#include <cstdint>
#include <memory>

#include "media/gpu/Direct3DInstance.h"
#include "media/resource/ShaderResource.h"

namespace Gpu {
struct MappedSubresource;
class Texture2D;
}  // namespace Gpu

namespace Media {

struct BitmapInfoHeader;
class ImageBuffer;
class RenderBuffer;

// A frame's picture on its way to the CPU. Made on the thread that rendered the frame: the conversion into the
// asked form and the copy into a staging texture are recorded and submitted, and nothing waits. The picture is
// read when its user needs it, so the GPU finishes the frame while the walk goes on to the next one; only that
// read waits, and only for this frame's copy.
class FrameReadBack : public Resource::ShaderResource, public Direct3DInstance {
 public:
  // How the 8-bit forms 28 and 87 take the frame's premultiplied colour.
  enum class Alpha {
    kStraight,   // divided by alpha
    kClamped,    // premultiplied, each channel clamped to [0, alpha]
    kSaturated,  // premultiplied as it stands, each channel saturated on its own
  };

  // Formats as RenderBuffer::createImageBuffer takes them: 10 and 11 copied, 28 and 87 with straight or
  // clamped premultiplied alpha, 88 opaque, 107 (YUY2) and 13 (YC48) through the YUV encoding.
  FrameReadBack(RenderBuffer& frame, int format, bool straightAlpha);
  FrameReadBack(RenderBuffer& frame, int format, Alpha alpha);
  ~FrameReadBack();
  FrameReadBack(const FrameReadBack&) = delete;
  FrameReadBack& operator=(const FrameReadBack&) = delete;

  int format() const { return format_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  // Whether the GPU has finished the copy (never waits).
  bool ready() const;
  // The picture as a CPU image in the format; waits for the copy.
  std::shared_ptr<ImageBuffer> image();
  // The same into an image the caller keeps (its block reused when large enough).
  void copyInto(ImageBuffer& image);
  // Writes the picture into a DIB that the header describes, straight from the copy (no CPU image between);
  // waits for the copy. A DIB the picture does not fit is left alone, as ImageBuffer::copyToBitmap does.
  void copyToBitmap(const BitmapInfoHeader& header, void* bits);

 private:
  const uint8_t* map(uint32_t& pitch);

  int format_;
  uint32_t width_;
  uint32_t height_;
  std::shared_ptr<Gpu::Texture2D> staging_;
  uint64_t submission_ = 0;
};

}  // namespace Media
