/*
 * Paints a red square, a half-transparent green circle and two strings into a caller-owned buffer,
 * then reads the 32-bit pixels back as blue, green, red and alpha bytes. The readings check the
 * fill colour, blending over white, an antialiased rim, and that each string left dark ink. The
 * canvas is destroyed at the end of its scope, before any pixel is read.
 */
#include "platform/qt/Canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Bgra {
  int b, g, r, a;
};

Bgra at(const std::vector<uint32_t>& pixels, int width, int x, int y) {
  uint32_t p = pixels[static_cast<size_t>(y * width + x)];
  return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int(p >> 24)};
}

// Counts the pixels in the half-open box x0..x1 by y0..y1 whose green is below 128; on white, only
// dark ink passes.
int inked(const std::vector<uint32_t>& pixels, int width, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (at(pixels, width, x, y).g < 128) ++count;
  return count;
}

}  // namespace

TEST(Canvas, PaintsShapesAndTextIntoPixelsOffscreen) {
  ASSERT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
  const int width = 160, height = 64;
  std::vector<uint32_t> pixels(width * height, 0);
  {
    Platform::Canvas canvas(pixels.data(), width, height, width * 4);
    canvas.clear(0xFFFFFFFF);
    canvas.fillRect(0, 0, 16, 16, 0xFFFF0000);
    canvas.fillEllipse(40, 32, 12, 12, 0x80008000);
    canvas.drawText(60, 40, L"Ag", L"DejaVu Sans", 24, 0xFF000000);
    canvas.drawText(100, 40, L"日本", L"Noto Sans CJK JP", 24, 0xFF000000);
  }
  // Memory is premultiplied B, G, R, A.
  Bgra red = at(pixels, width, 8, 8);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g, 0);
  EXPECT_EQ(red.a, 255);
  // Half-transparent green over white.
  Bgra centre = at(pixels, width, 40, 32);
  // The colour argument is unpremultiplied A, R, G, B. Green 128 at alpha 128 over white gives red
  // 255 * 127 / 255 ≈ 127 and green 128 * 128 / 255 + 127 ≈ 191.
  EXPECT_NEAR(centre.r, 127, 2);
  EXPECT_NEAR(centre.g, 191, 2);
  EXPECT_EQ(centre.a, 255);
  // Antialiased edge: somewhere on the circle's rim a pixel lies between the two colours.
  int between = 0;
  // Row 20 is the circle's top edge, since centre 32 minus radius 12 is 20. A red above the
  // blended centre value but below white marks a partly covered rim pixel.
  for (int x = 20; x < 60; ++x) {
    int r = at(pixels, width, x, 20).r;
    if (r > centre.r + 4 && r < 251) ++between;
  }
  EXPECT_GT(between, 0);
  EXPECT_GT(inked(pixels, width, 60, 10, 100, 50), 40);
  EXPECT_GT(inked(pixels, width, 100, 10, 160, 50), 40);
}
