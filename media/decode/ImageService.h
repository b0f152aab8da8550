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

  // What loadFromFile gives for a file: its size and pixel format (a DXGI code).
  struct ImageHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t format = 0;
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
  // The size and format loadFromFile gives for the file, from its header without decoding the pixels (PNG, JPEG,
  // BMP, GIF, TIFF and WebP state the size; a format that does not is decoded to learn it). What is no picture,
  // a header that does not read and a picture too large are refused as loadFromFile refuses them; a picture whose
  // pixels are damaged passes here and fails in loadFromFile.
  ImageHeader readHeader(const std::wstring& path);
  // The pictures that the image readers of the process have decoded so far: a count for tests and measurements.
  static uint64_t decodedPictures();
  // Whether pictures of the format of that name ("png", "jpeg", "tiff", ...) can be read at all.
  static bool readsFormat(const char* name);
  // One of the program's own PNG images (the Qt resource ":/PNG/<name>.png", integer identifiers in decimal) as
  // premultiplied BGRA (DXGI 87), ready for drawing.
  std::shared_ptr<ImageBuffer> loadFromResource(const std::wstring& name);
  std::shared_ptr<ImageBuffer> loadFromResource(int id);
};

}  // namespace Media
