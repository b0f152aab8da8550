#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// Encodes one picture into the bytes of a picture file with Qt's image plug-ins. The encoder writes the pixel
// layout it supports that is closest to the source (PNG keeps alpha when the source has it, JPEG drops it).
class ImageFileWriter {
 public:
  // Source pixel layouts, 32 bits per pixel, bytes in the named order.
  enum class PixelFormat {
    kBgr32,    // B, G, R, unused
    kBgra32,   // straight alpha
    kPbgra32,  // premultiplied alpha
    kRgba32,   // straight alpha
    kPrgba32,  // premultiplied alpha
  };
  enum class Container { kPng, kJpeg, kBmp, kTiff, kWebp, kGif };

  // The container's file-format name as Qt's plug-ins know it ("png", "jpeg", ...).
  static const char* formatName(Container container);
  static bool canWrite(Container container);

  // Encodes width x height pixels of rows of pitch bytes. quality is 0..1 for the lossy containers (JPEG and
  // WebP, default 0.9). Empty on failure.
  static std::vector<uint8_t> encode(const void* pixels, uint32_t width, uint32_t height, size_t pitch,
                                     PixelFormat format, Container container, std::optional<float> quality);
};

}  // namespace Platform
