#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvtest {

// A rectangle of screen pixels: x, y of the top left corner, width and height.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// One read-back of the X screen: pixels 0xRRGGBB, top row first.
struct ScreenShot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  bool empty() const { return pixels.empty(); }
  // Black outside the picture.
  uint32_t at(int x, int y) const;
  // Writes a PNG; false when it could not.
  bool save(const std::string& path) const;
  // How many pixels of the rectangle (cut to the picture) pass the test.
  int count(const ScreenRect& rect, const std::function<bool(uint32_t)>& test) const;
  // How many pixels of the rectangle differ from the other shot's.
  int countDifferent(const ScreenShot& other, const ScreenRect& rect) const;

  // "RRGGBB" as 0xRRGGBB (the style's form; an alpha part after it is left out).
  static uint32_t colour(const std::string& hex);
  // The largest difference of one channel.
  static int distance(uint32_t a, uint32_t b);
};

// The runs of pixels of one screen row between x0 and x1 that pass the test, as [start, end) pairs; runs
// separated by at most gap pixels that fail it count as one.
std::vector<std::pair<int, int>> runsInRow(const ScreenShot& shot, int y, int x0, int x1,
                                           const std::function<bool(uint32_t)>& test, int gap = 0);
// The same down one screen column between y0 and y1.
std::vector<std::pair<int, int>> runsInColumn(const ScreenShot& shot, int x, int y0, int y1,
                                              const std::function<bool(uint32_t)>& test, int gap = 0);

}  // namespace kvtest
