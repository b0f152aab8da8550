#pragma once

#include <optional>
#include <string>

#include "e2e/ScreenShot.h"

namespace kvtest {

// What the ffprobe and ffmpeg tools read from a written video file.
struct VideoFacts {
  int width = 0;
  int height = 0;
  // Pictures counted by decoding them all.
  int frames = 0;
  bool hasSound = false;
};
std::optional<VideoFacts> probeVideo(const std::string& path);

// The root mean square of the file's sound mixed to one channel (0 for silence, about 0.35 for a full-scale
// sine), or a negative value when it cannot be read.
double soundLevel(const std::string& path);

// Picture n (from 0) of a video file, decoded by the ffmpeg tool at the file's own size; empty on failure.
ScreenShot decodeFrame(const std::string& path, int n, const std::string& workFile);

// A picture file read into the screenshot form.
ScreenShot readPicture(const std::string& path);

// The box around the pixels of the rectangle that differ between the two pictures by more than threshold in
// some channel; empty (width 0) when none do.
ScreenRect differenceBox(const ScreenShot& a, const ScreenShot& b, const ScreenRect& rect, int threshold);

}  // namespace kvtest
