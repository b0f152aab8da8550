/*
 * Implements access to and analysis of ScreenShot pixels, which are stored as one 0xRRGGBB word
 * per pixel in row order. It covers bounds-checked reads, PNG saving and counting matching or
 * differing pixels in a rectangle clipped to the picture. It also parses colours, measures the
 * per-channel distance and groups matching pixels along a row or column into half-open runs.
 */
#include "e2e/ScreenShot.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/qt/ImageFileWriter.h"

namespace kvtest {

uint32_t ScreenShot::at(int x, int y) const {
  // A point outside the picture reads as 0, the same as black, so scans may run past the edges.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return pixels[static_cast<size_t>(y) * width + x];
}

bool ScreenShot::save(const std::string& path) const {
  if (empty()) return false;
  // 0xRRGGBB in a little-endian word is B, G, R, unused in memory.
  const std::vector<uint8_t> png =
      Platform::ImageFileWriter::encode(pixels.data(), width, height, static_cast<size_t>(width) * 4,
                                        Platform::ImageFileWriter::PixelFormat::kBgr32,
                                        Platform::ImageFileWriter::Container::kPng, std::nullopt);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // A failed encode gives an empty vector, so success needs both the bytes and the write.
  return !png.empty() && out.good();
}

int ScreenShot::count(const ScreenRect& rect, const std::function<bool(uint32_t)>& test) const {
  int n = 0;
  // The rectangle is clipped to the picture, so only the part inside is counted, and a rectangle
  // wholly outside gives 0.
  for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, height); ++y) {
    for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, width); ++x) n += test(at(x, y)) ? 1 : 0;
  }
  return n;
}

int ScreenShot::countDifferent(const ScreenShot& other, const ScreenRect& rect) const {
  int n = 0;
  for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, height); ++y) {
    for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, width); ++x) {
      // A smaller other picture reads as 0 past its edges, so those pixels count as different
      // unless they are black.
      n += at(x, y) != other.at(x, y) ? 1 : 0;
    }
  }
  return n;
}

uint32_t ScreenShot::colour(const std::string& hex) {
  // Only the first six hex digits are read; for example, "ff8000cc" gives 0xff8000.
  return static_cast<uint32_t>(std::strtoul(hex.substr(0, 6).c_str(), nullptr, 16));
}

int ScreenShot::distance(uint32_t a, uint32_t b) {
  int most = 0;
  // Returns the largest absolute byte difference over blue, green and red; for example, 0x102030
  // against 0x153010 gives max(5, 16, 32) = 32.
  for (int shift = 0; shift < 24; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
  }
  return most;
}

namespace {

std::vector<std::pair<int, int>> runs(int from, int to, const std::function<uint32_t(int)>& pixel,
                                      const std::function<bool(uint32_t)>& test, int gap) {
  std::vector<std::pair<int, int>> found;
  for (int i = from; i < to; ++i) {
    if (!test(pixel(i))) continue;
    // gap is how many non-matching pixels may lie between matches in one run; with gap 1, matches
    // at 2 and 4 give 4 - 3 = 1, so they form the single run [2, 5).
    if (!found.empty() && i - found.back().second <= gap) {
      found.back().second = i + 1;
    } else {
      found.emplace_back(i, i + 1);
    }
  }
  return found;
}

}  // namespace

std::vector<std::pair<int, int>> runsInRow(const ScreenShot& shot, int y, int x0, int x1,
                                           const std::function<bool(uint32_t)>& test, int gap) {
  // Each pair is a half-open x range [start, end) along row y.
  return runs(x0, x1, [&](int x) { return shot.at(x, y); }, test, gap);
}

std::vector<std::pair<int, int>> runsInColumn(const ScreenShot& shot, int x, int y0, int y1,
                                              const std::function<bool(uint32_t)>& test, int gap) {
  return runs(y0, y1, [&](int y) { return shot.at(x, y); }, test, gap);
}

}  // namespace kvtest
