#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/ImageFileWriter.h"

namespace Media {

class ImageBuffer;

// Picture files: writes a CPU image into a file of a named container (the PNG and JPEG writers of the export),
// reads the first picture of a file into a CPU image (the image reader), and decodes the program's own PNG
// images (icons). A process-wide service (System::Service); it holds no state, each call uses its own codec
// objects, and any thread may call it.
class ImageService {
 public:
  using PixelFormat = Platform::ImageFileWriter::PixelFormat;
  using Container = Platform::ImageFileWriter::Container;

  // One encoder option: "ImageQuality" (0 to 1) for the lossy containers.
  struct EncoderOption {
    std::wstring name;
    float value = 0.0f;
  };

  ImageService();
  ~ImageService();

  // Writes one picture: width x height pixels of rows of pitch bytes in the source layout. The encoder writes
  // the layout closest to the source that it supports. A failed save leaves no file behind, and a file that
  // was there before keeps its contents.
  void saveToFile(const std::wstring& path, const void* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                  PixelFormat sourceFormat, Container container, const std::optional<EncoderOption>& option);
  // The file's first picture as 8-bit RGBA with straight alpha (DXGI 28), rows padded to 32 bytes. No
  // orientation tag or colour profile is applied. A picture over 16384 pixels on a side (the GPU's limit) is
  // refused with "image too large." before its pixels are decoded.
  std::shared_ptr<ImageBuffer> loadFromFile(const std::wstring& path);
  // Whether pictures of the format of that name ("png", "jpeg", "tiff", ...) can be read at all.
  static bool readsFormat(const char* name);
  // One of the program's own PNG images (the Qt resource ":/PNG/<name>.png", integer identifiers in decimal) as
  // premultiplied BGRA (DXGI 87), ready for drawing.
  std::shared_ptr<ImageBuffer> loadFromResource(const std::wstring& name);
  std::shared_ptr<ImageBuffer> loadFromResource(int id);
};

}  // namespace Media
