/*
 * Checks written video files by running the ffprobe and ffmpeg tools and parsing what they
 * produce. Stream facts come from ffprobe's key=value lines, and the sound level comes from raw
 * float samples that ffmpeg writes to a side file. A single frame is decoded by ffmpeg to a
 * picture file, then read into a ScreenShot of 0xRRGGBB pixels. differenceBox compares two such
 * screenshots inside a rectangle.
 */
#include "e2e/MediaCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/qt/ImageFileReader.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"

namespace kvtest {

std::optional<VideoFacts> probeVideo(const std::string& path) {
  std::string text;
  // -count_frames makes ffprobe decode every frame, so nb_read_frames is a real count;
  // noprint_wrappers leaves only bare key=value lines.
  if (!runTool({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                "stream=codec_type,width,height,nb_read_frames", "-of", "default=noprint_wrappers=1", path},
               {}, &text)) {
    return std::nullopt;
  }
  VideoFacts facts;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "codec_type" && value == "audio") facts.hasSound = true;
    // A later stream's width or height replaces an earlier one.
    if (key == "width") facts.width = std::atoi(value.c_str());
    if (key == "height") facts.height = std::atoi(value.c_str());
    // Only the first nonzero count is kept; atoi gives 0 for a non-numeric value, so such a stream
    // leaves the count open for the next one.
    if (key == "nb_read_frames" && facts.frames == 0) facts.frames = std::atoi(value.c_str());
  }
  return facts;
}

double soundLevel(const std::string& path) {
  // ffmpeg mixes the sound to one channel (-ac 1), drops video (-vn) and writes little-endian
  // 32-bit floats to this side file.
  const std::string raw = path + ".f32";
  if (!ffmpeg({"-i", path, "-vn", "-ac", "1", "-f", "f32le", raw})) return -1;
  const std::string bytes = readFile(raw);
  // Trailing bytes that do not fill a whole sample are ignored; for example, 10 bytes give 2
  // samples.
  const size_t count = bytes.size() / sizeof(float);
  if (count == 0) return -1;
  double sum = 0;
  for (size_t i = 0; i < count; ++i) {
    float sample;
    // memcpy reads each float without relying on the string buffer's alignment.
    std::memcpy(&sample, bytes.data() + i * sizeof(float), sizeof sample);
    sum += static_cast<double>(sample) * sample;
  }
  // Root mean square; for example, samples 0.5 and -0.5 give sqrt(0.5 / 2) = 0.5.
  return std::sqrt(sum / static_cast<double>(count));
}

ScreenShot decodeFrame(const std::string& path, int n, const std::string& workFile) {
  // The select filter keeps the frame whose decode index equals n; the backslash escapes the comma
  // inside the filter expression.
  if (!ffmpeg({"-i", path, "-vf", "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", workFile})) return {};
  return readPicture(workFile);
}

ScreenShot readPicture(const std::string& path) {
  ScreenShot picture;
  Platform::ImageFileReader reader;
  // Any failure returns the default picture, which has width 0.
  if (reader.open(path) < 0 || reader.decodeFrame() < 0 || reader.width() == 0) return picture;
  const int width = static_cast<int>(reader.width()), height = static_cast<int>(reader.height());
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  // Rows are packed tightly at width * 4 bytes.
  if (reader.copyPixels(rgba.data(), static_cast<size_t>(width) * 4, rgba.size()) < 0) return picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    // Drops alpha and packs R, G, B into 0xRRGGBB; for example, bytes 12 34 56 ff give 0x123456.
    picture.pixels[i] = static_cast<uint32_t>(rgba[i * 4]) << 16 | static_cast<uint32_t>(rgba[i * 4 + 1]) << 8 |
                        rgba[i * 4 + 2];
  }
  return picture;
}

ScreenRect differenceBox(const ScreenShot& a, const ScreenShot& b, const ScreenRect& rect, int threshold) {
  // The bounds start inverted, so the first differing pixel sets both edges, and right stays below
  // left when nothing differs.
  int left = rect.x + rect.width, top = rect.y + rect.height, right = rect.x - 1, bottom = rect.y - 1;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      if (ScreenShot::distance(a.at(x, y), b.at(x, y)) <= threshold) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  // For a 10x10 rectangle at 0,0 where only pixel (3,4) differs, the result is {3, 4, 1, 1}.
  if (right < left) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace kvtest
