#include "media/gpu/ImageBuffer.h"

#include <algorithm>
#include <cstring>

#include "system/Exception.h"

namespace Media {
namespace {

// Bytes per pixel of the formats an image holds; 0 for others.
uint32_t bytesPerPixel(int format) {
  switch (format) {
    case 10: case 11: case 13: return 8;
    case 28: case 87: case 88: return 4;
    case 107: return 2;
    case ImageBuffer::kPlanar420: return 1;  // the luma plane's
    default: return 0;
  }
}

// Sizes come from plug-ins, scripts and files: what a 32-bit size cannot hold fails as an allocation would.
[[noreturn]] void tooLarge() {
  throw System::Exception::fromErrorCode("System::AlignedBuffer::allocMemory", System::Exception::kErrorOutOfMemory);
}

// A DIB row: bits / 8 x width bytes padded to 4, in 64 bits (the width is the header's, from outside).
uint64_t dibRowBytes(uint32_t bitCount, int32_t width) {
  return (uint64_t(bitCount / 8) * uint64_t(std::max(width, 0)) + 3) & ~uint64_t(3);
}

// Whether a DIB described by the header holds every pixel of a width x height image. A header smaller than the
// image would have the copies index past the DIB's bits. The sign of the height (a top-down DIB) plays no part.
bool dibCovers(const BitmapInfoHeader& header, uint32_t width, int32_t height) {
  uint64_t rows = header.biHeight < 0 ? uint64_t(-int64_t(header.biHeight)) : uint64_t(header.biHeight);
  return header.biWidth >= 0 && uint64_t(header.biWidth) >= width && rows >= uint64_t(std::max(height, 0));
}

}  // namespace

uint32_t ImageBuffer::getDefaultPitchSize(int format, uint32_t width) {
  uint32_t bytes = bytesPerPixel(format);
  if (bytes == 0) {
    throw System::Exception::fromFormat("Media::ImageBuffer::getDefaultPitchSize", "image format not supported.",
                                        L"dxgi format = %d", format);
  }
  uint64_t pitch = System::roundUpTo32(uint64_t(bytes) * width);
  if (pitch > UINT32_MAX) tooLarge();
  return uint32_t(pitch);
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
  // The block is the size rounded up to 32 whatever the pitch, so that vector loops may finish the last row.
  uint64_t size = uint64_t(h) * p;
  if (format == kPlanar420) size += 2 * uint64_t(p / 2) * ((uint64_t(h) + 1) / 2);
  uint64_t block = System::roundUpTo32(size);
  if (block > UINT32_MAX) tooLarge();
  pixels.allocMemory(uint32_t(block));
  pixels.size = uint32_t(size);
}

uint32_t ImageBuffer::planeRows(int index) const {
  const uint32_t rows = uint32_t(std::max(height, 0));
  return index == 0 ? rows : (rows + 1) / 2;
}

const uint8_t* ImageBuffer::plane(int index) const {
  const uint8_t* base = pixels.as<uint8_t>();
  if (index == 0) return base;
  base += size_t(pitch) * planeRows(0);
  return index == 1 ? base : base + size_t(planePitch(1)) * planeRows(1);
}

uint8_t* ImageBuffer::plane(int index) { return const_cast<uint8_t*>(static_cast<const ImageBuffer&>(*this).plane(index)); }

uint32_t ImageBuffer::rowPixels(uint32_t bytes) const { return std::min(width, pitch / bytes); }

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
  uint64_t rows = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
  uint64_t size = dibRowBytes(bits, width) * rows;
  if (width < 0 || size > UINT32_MAX) tooLarge();
  header.biSizeImage = uint32_t(size);
}

void ImageBuffer::copyFromBitmap(const BitmapInfoHeader& header, const void* bits) {
  const auto* dib = static_cast<const uint8_t*>(bits);
  const uint64_t rowBytes = dibRowBytes(header.biBitCount, header.biWidth);
  const uint32_t h = uint32_t(std::max(height, 0));
  // The image's own size drives the loops. A DIB row longer than the image row is cut to it, and no row takes
  // more than the pitch (an image made with a short explicit pitch).
  const size_t copyBytes = size_t(std::min<uint64_t>(rowBytes, pitch));
  auto dibRow = [&](uint32_t r) { return dib + r * rowBytes; };
  if (dibCovers(header, width, height)) {
    switch (header.biBitCount) {
      case 16:
        if (format != 107) break;
        for (uint32_t r = 0; r < h; ++r) std::memcpy(row(r), dibRow(r), copyBytes);
        return;
      case 24: {
        if (format != 88) break;
        const uint32_t n = rowPixels(4);
        for (uint32_t r = 0; r < h; ++r) {
          const uint8_t* s = dibRow(h - 1 - r);
          uint8_t* d = row(r);
          for (uint32_t x = 0; x < n; ++x) {
            d[x * 4 + 0] = s[x * 3 + 0];
            d[x * 4 + 1] = s[x * 3 + 1];
            d[x * 4 + 2] = s[x * 3 + 2];
            d[x * 4 + 3] = 0;
          }
        }
        return;
      }
      case 32:
        if (format != 87) break;
        for (uint32_t r = 0; r < h; ++r) std::memcpy(row(r), dibRow(h - 1 - r), copyBytes);
        return;
      case 48: {
        if (format != 13) break;
        const uint32_t n = rowPixels(8);
        for (uint32_t r = 0; r < h; ++r) {
          const uint8_t* s = dibRow(r);
          uint8_t* d = row(r);
          for (uint32_t x = 0; x < n; ++x) {
            std::memcpy(d + x * 8, s + x * 6, 6);
            std::memset(d + x * 8 + 6, 0, 2);
          }
        }
        return;
      }
      case 64:
        if (format != 10 && format != 11) break;
        if (rowBytes == pitch) {
          std::memcpy(pixels.data, dib, size_t(rowBytes) * h);
        } else {
          for (uint32_t r = 0; r < h; ++r) std::memcpy(row(r), dibRow(r), copyBytes);
        }
        return;
      default:
        break;
    }
  }
  if (pixels.data) std::memset(pixels.data, 0, pixels.size);
}

void ImageBuffer::copyToBitmap(const BitmapInfoHeader& header, void* bits) const {
  copyToBitmap(format, width, height, pixels.as<uint8_t>(), pitch, header, bits);
}

void ImageBuffer::copyToBitmap(int format, uint32_t width, int32_t height, const uint8_t* data, uint32_t pitch,
                               const BitmapInfoHeader& header, void* bits) {
  auto* dib = static_cast<uint8_t*>(bits);
  const uint64_t rowBytes = dibRowBytes(header.biBitCount, header.biWidth);
  const uint32_t h = uint32_t(std::max(height, 0));
  const size_t copyBytes = size_t(std::min<uint64_t>(rowBytes, pitch));
  auto dibRow = [&](uint32_t r) { return dib + r * rowBytes; };
  auto row = [&](uint32_t r) { return data + size_t(r) * pitch; };
  auto rowPixels = [&](uint32_t bytes) { return std::min(width, pitch / bytes); };
  if (!dibCovers(header, width, height)) return;
  switch (header.biBitCount) {
    case 16:
      if (format != 107) return;
      for (uint32_t r = 0; r < h; ++r) std::memcpy(dibRow(r), row(r), copyBytes);
      return;
    case 24: {
      if (format != 88) return;
      const uint32_t n = rowPixels(4);
      for (uint32_t r = 0; r < h; ++r) {
        const uint8_t* s = row(h - 1 - r);
        uint8_t* d = dibRow(r);
        for (uint32_t x = 0; x < n; ++x) {
          d[x * 3 + 0] = s[x * 4 + 0];
          d[x * 3 + 1] = s[x * 4 + 1];
          d[x * 3 + 2] = s[x * 4 + 2];
        }
      }
      return;
    }
    case 32:
      if (format != 87) return;
      for (uint32_t r = 0; r < h; ++r) std::memcpy(dibRow(r), row(h - 1 - r), copyBytes);
      return;
    case 48: {
      if (format != 13) return;
      const uint32_t n = rowPixels(8);
      for (uint32_t r = 0; r < h; ++r) {
        const uint8_t* s = row(r);
        uint8_t* d = dibRow(r);
        for (uint32_t x = 0; x < n; ++x) std::memcpy(d + x * 6, s + x * 8, 6);
      }
      return;
    }
    case 64:
      if (format != 10 && format != 11) return;
      if (rowBytes == pitch) {
        std::memcpy(dib, data, size_t(rowBytes) * h);
      } else {
        for (uint32_t r = 0; r < h; ++r) std::memcpy(dibRow(r), row(r), copyBytes);
      }
      return;
    default:
      return;
  }
}

void ImageBuffer::copyFromYUV444(const void* source, uint32_t w, uint32_t h, uint32_t sourcePitch) {
  const auto* src = static_cast<const uint8_t*>(source);
  // Neither the source rows nor this image's rows are read or written past their pitch, nor past its height.
  const uint32_t n = std::min(w, sourcePitch / 4);
  const uint32_t pairs = std::min((n + 1) / 2, pitch / 4);
  const uint32_t rows = std::min(h, uint32_t(std::max(height, 0)));
  for (uint32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + size_t(r) * sourcePitch;
    uint8_t* d = row(r);
    for (uint32_t p = 0; p < pairs; ++p) {
      const uint8_t* a = s + p * 8;
      // The odd pixel of a row of odd width lies past the source row's pixels: its Y is taken as the even one's.
      uint8_t y1 = 2 * p + 1 < n ? a[4] : a[0];
      d[p * 4 + 0] = a[0];
      d[p * 4 + 1] = a[1];
      d[p * 4 + 2] = y1;
      d[p * 4 + 3] = a[2];
    }
  }
}

}  // namespace Media
