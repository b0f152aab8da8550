#pragma once

#include <string>
#include <vector>

namespace kvtest {

// Runs the ffmpeg tool with the given arguments (no shell; "-y -loglevel error" are prepended) and returns
// whether it ended with status 0. Tests make their media with it.
bool ffmpeg(const std::vector<std::string>& args);

// Runs the ffmpeg tool as ffmpeg does, its output in the container format given written to a pipe (as a recorder that
// streams its output writes it: nothing is sought back to and filled in at the end), and keeps the bytes that came
// through the pipe in the file at path. Whether the tool ended with status 0.
bool ffmpegThroughPipe(const std::vector<std::string>& args, const std::string& format, const std::string& path);

// Runs a program found on the PATH to its end, without a shell, with "NAME=value" entries added to (or
// replacing those of) this process's environment; its standard output goes to output when one is given.
// Whether it ended with status 0.
bool runTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
             std::string* output = nullptr);

// This process's environment with the "NAME=value" entries added or replaced.
std::vector<std::string> environmentWith(const std::vector<std::string>& entries);

}  // namespace kvtest
