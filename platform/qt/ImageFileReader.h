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
//
// A picture's size is taken from its header where the format states it, so a file that declares a huge picture
// in a few bytes is refused before anything is allocated: no picture larger than kMaxSide on a side is decoded.
class ImageFileReader {
 public:
  // The largest side a picture may have: the GPU's texture limit, beyond which no image could be used anyway.
  static constexpr uint32_t kMaxSide = 16384;

  ImageFileReader();
  ~ImageFileReader();
  ImageFileReader(const ImageFileReader&) = delete;
  ImageFileReader& operator=(const ImageFileReader&) = delete;

  // Opens the file (UTF-8 path) and reads its header.
  int32_t open(const std::string& path);
  // Opens one of the program's own PNG images, built into the program as the Qt resource ":/PNG/<name>.png".
  int32_t openResource(const std::string& name);
  static bool hasResource(const std::string& name);
  // Whether an image plug-in reads the format of that name ("png", "jpeg", "tiff", ...).
  static bool readsFormat(const char* name);
  // Finds the first image's size: from the header, or by decoding the image where the format does not state it
  // (the dimension calls do it when it has not been done).
  int32_t decodeFrame();
  // 0 while the size is unknown (the picture could not be read).
  uint32_t width() const;
  uint32_t height() const;
  // Decodes the image into rows of pitch bytes, straight into them where the plug-in allows (PNG and JPEG), else
  // through one decoded copy; the conversion runs in bands of rows. premultipliedBgra gives B, G, R, A with
  // premultiplied alpha instead of straight R, G, B, A. A picture over kMaxSide on a side gives 0x80070057.
  // The picture is decoded once: call it once.
  int32_t copyPixels(void* pixels, size_t pitch, size_t bufferSize, bool premultipliedBgra = false);
  // The pictures that every reader of the process has decoded so far (finding a size that the header does not
  // state counts as one): a count for tests and measurements.
  static uint64_t decodedPictures();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform
