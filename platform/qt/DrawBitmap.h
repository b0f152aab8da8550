#pragma once

#include <cstdint>
#include <memory>

#include "platform/qt/DrawTypes.h"

namespace Platform {

class DrawSurface;

// Pixels that can be drawn onto a surface: premultiplied 32-bit BGRA (the byte order of DXGI format 87).
class DrawBitmap {
 public:
  struct Data;

  // A transparent bitmap; sizes must be positive and at most 16384.
  static int32_t create(int width, int height, std::shared_ptr<DrawBitmap>* out);
  // A copy of caller pixels in the bitmap's format, rows pitch bytes apart, top row first.
  static int32_t createFromPixels(int width, int height, const void* pixels, int pitch,
                                  std::shared_ptr<DrawBitmap>* out);
  ~DrawBitmap();
  DrawBitmap(const DrawBitmap&) = delete;
  DrawBitmap& operator=(const DrawBitmap&) = delete;

  int width() const;
  int height() const;
  // Copies the surface's pixels from (left, top) - (right, bottom) to (x, y) of the bitmap; parts outside
  // either stay as they are.
  int32_t copyFromSurface(int x, int y, const DrawSurface& source, int left, int top, int right, int bottom);
  // Rows of width * 4 bytes, pitch bytes apart.
  void readPixels(void* out, int pitch) const;
  // The bitmap's own rows to write, pitch() bytes apart, top row first.
  uint8_t* pixels();
  int pitch() const;
  // A copy resampled to width x height, each pixel averaging the source pixels it covers (the smoothing of a
  // reduced picture); sizes as for create.
  int32_t createScaled(int width, int height, std::shared_ptr<DrawBitmap>* out) const;

  Data& data() const { return *data_; }

 private:
  DrawBitmap();
  std::unique_ptr<Data> data_;
};

}  // namespace Platform
