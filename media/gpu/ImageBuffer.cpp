#include "media/gpu/ImageBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "system/Exception.h"

namespace Media {
namespace {

// Bytes per pixel of the formats an image holds; 0 for others.
uint32_t bytesPerPixel(int format) {
  switch (format) {
    case 10: case 11: case 13: return 8;
    case 28: case 87: case 88: return 4;
    case 107: return 2;
    default: return 0;
  }
}

uint32_t dibRowBytes(uint32_t bitCount, int32_t width) { return (bitCount / 8 * uint32_t(width) + 3) & ~3u; }

}  // namespace

uint32_t ImageBuffer::getDefaultPitchSize(int format, uint32_t width) {
  uint32_t bytes = bytesPerPixel(format);
  if (bytes == 0) {
    throw System::Exception::fromFormat("Media::ImageBuffer::getDefaultPitchSize", "image format not supported.",
                                        L"dxgi format = %d", format);
  }
  return (bytes * width + 31) & ~31u;
}

std::shared_ptr<ImageBuffer> ImageBuffer::create(int format, uint32_t width, uint32_t height) {
  auto image = std::make_shared<ImageBuffer>();
  image->format = format;
  image->allocate(width, height, 0);
  return image;
}

void ImageBuffer::allocate(uint32_t w, uint32_t h, uint32_t p) {
  if (p == 0) p = getDefaultPitchSize(format, w);
  width = w;
  height = static_cast<int32_t>(h);
  pitch = p;
  uint64_t size = uint64_t(h) * p;
  if (size > 0xffffffe0u) {
    throw System::Exception::fromErrorCode("Media::ImageBuffer::allocate", System::Exception::kErrorOutOfMemory);
  }
  pixels.allocMemory(static_cast<uint32_t>(size));
}

void ImageBuffer::getBitmapInfoHeader(BitmapInfoHeader& header, int format, int32_t width, int32_t height) {
  uint16_t bits;
  uint32_t compression;
  switch (format) {
    case 10: bits = 64; compression = fourCC('H', 'F', '6', '4'); break;
    case 11: bits = 64; compression = fourCC('P', 'A', '6', '4'); break;
    case 13: bits = 48; compression = fourCC('Y', 'C', '4', '8'); break;
    case 87: bits = 32; compression = 0; break;
    case 88: bits = 24; compression = 0; break;
    case 107: bits = 16; compression = fourCC('Y', 'U', 'Y', '2'); break;
    default:
      throw System::Exception::fromFormat("Media::ImageBuffer::getBitmapInfoHeader", "image format not supported.",
                                          L"dxgi format = %d", format);
  }
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bits;
  header.biCompression = compression;
  header.biSizeImage = dibRowBytes(bits, width) * uint32_t(height);
}

void ImageBuffer::copyFromBitmap(const BitmapInfoHeader& header, const void* bits) {
  const auto* dib = static_cast<const uint8_t*>(bits);
  uint32_t rowBytes = dibRowBytes(header.biBitCount, header.biWidth);
  uint32_t h = uint32_t(height);
  // The image's own size drives the loops; a DIB row longer than the image row is cut to it.
  uint32_t copyBytes = rowBytes < pitch ? rowBytes : pitch;
  switch (header.biBitCount) {
    case 16:
      if (format != 107) break;
      for (uint32_t r = 0; r < h; ++r) std::memcpy(row(r), dib + size_t(r) * rowBytes, copyBytes);
      return;
    case 24:
      if (format != 88) break;
      for (uint32_t r = 0; r < h; ++r) {
        const uint8_t* s = dib + size_t(h - 1 - r) * rowBytes;
        uint8_t* d = row(r);
        for (uint32_t x = 0; x < width; ++x) {
          d[x * 4 + 0] = s[x * 3 + 0];
          d[x * 4 + 1] = s[x * 3 + 1];
          d[x * 4 + 2] = s[x * 3 + 2];
          d[x * 4 + 3] = 0;
        }
      }
      return;
    case 32:
      if (format != 87) break;
      for (uint32_t r = 0; r < h; ++r) std::memcpy(row(r), dib + size_t(h - 1 - r) * rowBytes, copyBytes);
      return;
    case 48:
      if (format != 13) break;
      for (uint32_t r = 0; r < h; ++r) {
        const auto* s = reinterpret_cast<const uint8_t*>(dib + size_t(r) * rowBytes);
        uint8_t* d = row(r);
        for (uint32_t x = 0; x < width; ++x) {
          std::memcpy(d + x * 8, s + x * 6, 6);
          std::memset(d + x * 8 + 6, 0, 2);
        }
      }
      return;
    case 64:
      if (format != 10 && format != 11) break;
      if (rowBytes == pitch) {
        std::memcpy(pixels.data, dib, size_t(rowBytes) * h);
      } else {
        for (uint32_t r = 0; r < h; ++r) std::memcpy(row(r), dib + size_t(r) * rowBytes, copyBytes);
      }
      return;
    default:
      break;
  }
  if (pixels.data) std::memset(pixels.data, 0, size_t(h) * pitch);
}

void ImageBuffer::copyToBitmap(const BitmapInfoHeader& header, void* bits) const {
  auto* dib = static_cast<uint8_t*>(bits);
  uint32_t rowBytes = dibRowBytes(header.biBitCount, header.biWidth);
  uint32_t h = uint32_t(height);
  uint32_t copyBytes = rowBytes < pitch ? rowBytes : pitch;
  switch (header.biBitCount) {
    case 16:
      if (format != 107) return;
      for (uint32_t r = 0; r < h; ++r) std::memcpy(dib + size_t(r) * rowBytes, row(r), copyBytes);
      return;
    case 24:
      if (format != 88) return;
      for (uint32_t r = 0; r < h; ++r) {
        const uint8_t* s = row(h - 1 - r);
        uint8_t* d = dib + size_t(r) * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
          d[x * 3 + 0] = s[x * 4 + 0];
          d[x * 3 + 1] = s[x * 4 + 1];
          d[x * 3 + 2] = s[x * 4 + 2];
        }
      }
      return;
    case 32:
      if (format != 87) return;
      for (uint32_t r = 0; r < h; ++r) std::memcpy(dib + size_t(r) * rowBytes, row(h - 1 - r), copyBytes);
      return;
    case 48:
      if (format != 13) return;
      for (uint32_t r = 0; r < h; ++r) {
        const uint8_t* s = row(r);
        uint8_t* d = dib + size_t(r) * rowBytes;
        for (uint32_t x = 0; x < width; ++x) std::memcpy(d + x * 6, s + x * 8, 6);
      }
      return;
    case 64:
      if (format != 10 && format != 11) return;
      if (rowBytes == pitch) {
        std::memcpy(dib, pixels.data, size_t(rowBytes) * h);
      } else {
        for (uint32_t r = 0; r < h; ++r) std::memcpy(dib + size_t(r) * rowBytes, row(r), copyBytes);
      }
      return;
    default:
      return;
  }
}

void ImageBuffer::copyFromYUV444(const void* source, uint32_t w, uint32_t h, uint32_t sourcePitch) {
  const auto* src = static_cast<const uint8_t*>(source);
  uint32_t pairs = (w + 1) / 2;
  for (uint32_t r = 0; r < h; ++r) {
    const uint8_t* s = src + size_t(r) * sourcePitch;
    uint8_t* d = row(r);
    for (uint32_t p = 0; p < pairs; ++p) {
      const uint8_t* a = s + p * 8;
      // The odd pixel of a row of odd width lies past the source row's pixels: its Y is taken as the even one's.
      uint8_t y1 = 2 * p + 1 < w ? a[4] : a[0];
      d[p * 4 + 0] = a[0];
      d[p * 4 + 1] = a[1];
      d[p * 4 + 2] = y1;
      d[p * 4 + 3] = a[2];
    }
  }
}

}  // namespace Media
