#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

// Reads the first image of a picture file with Qt's image plug-ins (PNG, JPEG, BMP, GIF, TIFF, WebP, ICO, ...),
// the format decided by the content. Pixels come out as 8-bit RGBA with straight alpha, top row first; no
// orientation tag or colour profile is applied. Results are HRESULTs: a file that cannot be opened gives its
// errno's Win32 code, a file that is no readable picture 0x8007000D.
class ImageFileReader {
 public:
  ImageFileReader();
  ~ImageFileReader();
  ImageFileReader(const ImageFileReader&) = delete;
  ImageFileReader& operator=(const ImageFileReader&) = delete;

  // Opens the file (UTF-8 path) and reads its header.
  int32_t open(const std::string& path);
  // Opens one of the program's own PNG images, built into the program as the Qt resource ":/PNG/<name>.png".
  int32_t openResource(const std::string& name);
  static bool hasResource(const std::string& name);
  // Decodes the first image (the dimension and pixel calls do it when it has not been done).
  int32_t decodeFrame();
  // 0 while no image could be decoded.
  uint32_t width() const;
  uint32_t height() const;
  // Decodes the image into rows of pitch bytes. premultiplied gives B, G, R, A with premultiplied alpha instead
  // of straight R, G, B, A.
  int32_t copyPixels(void* pixels, size_t pitch, size_t bufferSize, bool premultipliedBgra = false);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform
