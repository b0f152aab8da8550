/*
 * Fills a frame with the black pixel of its format, chosen first by compression code and then by
 * bit count, repeated along each row of a stride aligned to 4 bytes.
 */
#include "media/decode/BitmapInfoHeader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Media {

void fillBlack(const BitmapInfoHeader& header, uint8_t* bits, size_t size) {
  static constexpr uint8_t kRgb24[] = {0, 0, 0};
  static constexpr uint8_t kBgra[] = {0, 0, 0, 255};
  static constexpr uint8_t kYuy2[] = {16, 128};
  static constexpr uint8_t kPa64[] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  static constexpr uint8_t kHf64[] = {0, 0, 0, 0, 0, 0, 0x00, 0x3C};  // alpha 1.0 in half precision
  static constexpr uint8_t kYc48[] = {0, 0, 0, 0, 0, 0};
  const uint32_t compression = header.biCompression;
  const uint8_t* pixel = compression == fourCC('Y', 'U', 'Y', '2')   ? kYuy2
                         : compression == fourCC('P', 'A', '6', '4') ? kPa64
                         : compression == fourCC('H', 'F', '6', '4') ? kHf64
                         : compression == fourCC('Y', 'C', '4', '8') ? kYc48
                         : header.biBitCount == 32                   ? kBgra
                                                                     : kRgb24;
  // Zeroing first leaves row padding and any rows beyond the frame at 0, and it leaves the whole
  // buffer at 0 when the early return below is taken.
  std::memset(bits, 0, size);
  const size_t bytes = header.biBitCount / 8u;
  if (bytes == 0 || bytes > 8 || header.biWidth <= 0) return;
  const size_t width = static_cast<uint32_t>(header.biWidth);
  // Rows are padded to a multiple of 4 bytes: width 5 at 3 bytes a pixel gives 15 bytes, rounded
  // up to 16.
  const size_t row = (bytes * width + 3) & ~size_t{3};
  // The absolute height covers both bottom-up and top-down frames, and size / row keeps every
  // write inside the buffer.
  const size_t rows = std::min<size_t>(static_cast<size_t>(std::abs(static_cast<int64_t>(header.biHeight))), size / row);
  for (size_t y = 0; y < rows; ++y) {
    uint8_t* line = bits + row * y;
    for (size_t x = 0; x < width; ++x) std::memcpy(line + bytes * x, pixel, bytes);
  }
}

}  // namespace Media
