#pragma once

#include <cstddef>
#include <cstdint>

namespace Media {

// The 40-byte description of a device-independent bitmap (DIB) that plug-ins exchange frames with.
struct BitmapInfoHeader {
  uint32_t biSize = 0;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 0;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// A four-character code: its ASCII bytes little-endian, first character lowest.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Fills the size bytes of a frame of the header's format with black in that format: RGB 0 with full alpha, YUY2
// luma 16 and chroma 128, PA64 and HF64 0 with full alpha, YC48 luma and chroma 0. The bytes past a row's pixels
// (and past the frame's rows) are 0.
void fillBlack(const BitmapInfoHeader& header, uint8_t* bits, size_t size);

}  // namespace Media
