#pragma once

#include <string>
#include <vector>

namespace kvtest {

// Runs the ffmpeg tool with the given arguments (no shell; "-y -loglevel error" are prepended) and returns
// whether it ended with status 0. Tests make their media with it.
bool ffmpeg(const std::vector<std::string>& args);

}  // namespace kvtest
