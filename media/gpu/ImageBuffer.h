#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/decode/BitmapInfoHeader.h"
#include "system/AlignedBuffer.h"

namespace Media {

// The CPU image: width x height pixels in one DXGI format, rows pitch bytes apart, each row starting on a 32-byte
// boundary of a 32-byte aligned block. Row 0 is the top row.
//
// Format 106 (DXGI's 4:2:0 video format) is a picture as the video decoder gives it: three 8-bit planes, luma
// (pitch bytes a row), then Cb and Cr at half the width and height (rounded up), pitch / 2 bytes a row.
class ImageBuffer {
 public:
  static constexpr int kPlanar420 = 106;

  ImageBuffer() = default;
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  // Sizes are computed in 64 bits: a pitch or block that a 32-bit size cannot hold fails with the aligned
  // buffer's out-of-memory error.
  static std::shared_ptr<ImageBuffer> create(int format, uint32_t width, uint32_t height);
  // Bytes per pixel x width rounded up to 32; throws "image format not supported." for other formats.
  static uint32_t getDefaultPitchSize(int format, uint32_t width);
  static void getBitmapInfoHeader(BitmapInfoHeader& header, int format, int32_t width, int32_t height);

  // pitch 0: the format's default pitch. The block holds height x pitch bytes rounded up to 32 (pixels.size is
  // height x pitch). The content is not kept when the block grows.
  void allocate(uint32_t width, uint32_t height, uint32_t pitch);
  // A DIB smaller than the image (header width or height) counts as one that does not fit the format: reading
  // clears the image, writing leaves the DIB alone. No copy reads or writes an image row past its pitch.
  void copyFromBitmap(const BitmapInfoHeader& header, const void* bits);
  void copyToBitmap(const BitmapInfoHeader& header, void* bits) const;
  // The same copy from rows that are no image's own (a mapped read-back), pitch bytes apart.
  static void copyToBitmap(int format, uint32_t width, int32_t height, const uint8_t* data, uint32_t pitch,
                           const BitmapInfoHeader& header, void* bits);
  // Packs rows of 4-byte Y, U, V, x pixels into this YUY2 image: Y0 U0 Y1 V0 per pair.
  void copyFromYUV444(const void* source, uint32_t width, uint32_t height, uint32_t sourcePitch);

  uint32_t width = 0;
  int32_t height = 0;
  uint32_t pitch = 0;
  int32_t format = 0;
  // YUV pictures (4:2:0 planes) whose samples use the full 0..255 range (JPEG range) rather than studio range.
  bool fullRange = false;
  System::AlignedBuffer pixels;

  // Plane 0 (luma), 1 (Cb) or 2 (Cr) of a 4:2:0 picture: its first byte, its pitch and its rows.
  uint8_t* plane(int index);
  const uint8_t* plane(int index) const;
  uint32_t planePitch(int index) const { return index == 0 ? pitch : pitch / 2; }
  uint32_t planeRows(int index) const;

  uint8_t* row(uint32_t r) { return pixels.as<uint8_t>() + size_t(r) * pitch; }
  const uint8_t* row(uint32_t r) const { return pixels.as<uint8_t>() + size_t(r) * pitch; }

 private:
  // The pixels of bytes each that one row holds: the width, or fewer when the pitch is shorter.
  uint32_t rowPixels(uint32_t bytes) const;
};

}  // namespace Media
