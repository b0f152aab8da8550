#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

// The parts of a RIFF AVI or WAVE file that tests feed to the decoders: each stream's header codes, its stored
// format and its data chunks in file order with their key-frame flags.
struct RiffStream {
  std::string type;      // "vids" or "auds" ("auds" for a WAVE file)
  uint32_t handler = 0;  // the stream header's handler FourCC
  std::string format;    // the strf (or "fmt ") chunk
  std::vector<std::string> chunks;
  std::vector<bool> keyFrames;
};

// Empty when the file is no RIFF AVI or WAVE file.
std::vector<RiffStream> readRiff(const std::string& path);

}  // namespace kvtest
