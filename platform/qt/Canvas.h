#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

// Draws with Qt's raster engine into pixels that the caller owns: rows of 32-bit premultiplied BGRA (the byte
// order of DXGI format 87), top row first. Colours are 0xAARRGGBB, not premultiplied. Coordinates are pixels
// with the origin at the top-left corner; shapes are antialiased.
class Canvas {
 public:
  Canvas(void* pixels, int width, int height, int pitch);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void clear(uint32_t color);
  void fillRect(float x, float y, float width, float height, uint32_t color);
  void fillEllipse(float centerX, float centerY, float radiusX, float radiusY, uint32_t color);
  // One line of text whose baseline starts at (x, y); the family falls back as the font service decides.
  void drawText(float x, float y, const std::wstring& text, const std::wstring& family, float pixelSize,
                uint32_t color);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform
