#pragma once

#include <cstdint>
#include <memory>

#include "media/gpu/Direct3DInstance.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Media {

class ImageBuffer;
class RenderBuffer;
class ResourceBuffer;
class YuvPlanes;

// Format conversion on the GPU, both ways: CPU images in the formats media arrive in (R16G16B16A16 float and
// unorm, YC48, R8G8B8A8, B8G8R8A8, B8G8R8X8, YUY2, 4:2:0 planes) into GPU images in the working format
// (premultiplied alpha), and frames into YUY2 or YC48 images. The YUV matrix (BT.601 or BT.709) follows the "Direct3D" settings
// "InputYUVColorSpace" and "OutputYUVColorSpace", read at each call. Short-lived: everything it makes lives for
// one call.
class ResourceConvert : public Direct3DInstance, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  // The conversion block of the two YUV passes (80 bytes at b0): rows of the transform, then the offset.
  struct Constant {
    float transform[4][4];
    float offset[4];
  };
  enum Matrix { kBt601 = 1, kBt709 = 2 };

  // Uploads the image into destination, which takes the image's size (each side at most 16384) and must be in
  // the working format.
  void convert(const ImageBuffer& image, ResourceBuffer& destination);
  // The planes of a 4:2:0 picture converted into destination (made in the working format at their size).
  void convert(YuvPlanes& planes, ResourceBuffer& destination);
  // The frame (in the working format) as a YC48 (13) or YUY2 (107) image.
  std::shared_ptr<ImageBuffer> convert(RenderBuffer& frame, int format);
  // Draws the frame's YUV encoding for format (13 or 107) into target, a YC48 (13) or Y, Cb, Cr (28) image of
  // the frame's size; the read-back packs it.
  void encode(RenderBuffer& frame, RenderBuffer& target, int format);

  // Setting value 1 is BT.601, 2 BT.709; anything else chooses by height: BT.601 below 720 lines.
  static Matrix chooseMatrix(int setting, uint32_t height);
  // The block that decodes a YUY2 (69), 4:2:0 (106) or YC48 (13) source, and the one that encodes YUY2 (107) or
  // YC48 (13). YUY2 and 4:2:0 samples are studio range unless fullRange says they use 0..255.
  static Constant inputConstant(int sourceFormat, Matrix matrix, bool fullRange = false);
  static Constant outputConstant(int format, Matrix matrix);
};

}  // namespace Media
