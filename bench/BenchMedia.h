#pragma once

// Media files for the benchmarks, made once with the ffmpeg tool (KV_BENCH_MEDIA names a folder to keep them in;
// default /tmp).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// Runs the tool; with output, its standard output goes to that file (made anew).
inline bool runFfmpeg(std::vector<std::string> args, const std::string& output = {}) {
  args.insert(args.begin(), {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty())
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::string mediaFolder() {
  const char* dir = std::getenv("KV_BENCH_MEDIA");
  return dir && *dir ? dir : "/tmp";
}

// A file of the media folder made by the tool with these arguments unless it is there: written to the path (added
// last), or with pipedFormat to a pipe in that container format (as a recorder that streams its output writes it:
// nothing sought back to and filled in at the end).
inline std::string mediaFile(const std::string& name, std::vector<std::string> args,
                             const std::string& pipedFormat = {}) {
  const std::string path = mediaFolder() + "/" + name;
  if (std::filesystem::exists(path)) return path;
  bool made = false;
  if (pipedFormat.empty()) {
    args.push_back(path);
    made = runFfmpeg(std::move(args));
  } else {
    args.insert(args.end(), {"-f", pipedFormat, "-"});
    const std::string partial = path + ".part";
    made = runFfmpeg(std::move(args), partial);
    if (made) std::filesystem::rename(partial, path);
  }
  if (!made) {
    std::fprintf(stderr, "ffmpeg could not make %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

// How a set of wall times spreads: median, 90th percentile and longest, of count times.
struct Spread {
  double median = 0;
  double p90 = 0;
  double longest = 0;
  size_t count = 0;
};

inline Spread spreadOf(std::vector<double> times) {
  Spread s;
  s.count = times.size();
  if (times.empty()) return s;
  std::sort(times.begin(), times.end());
  s.median = times[times.size() / 2];
  s.p90 = times[std::min(times.size() - 1, times.size() * 9 / 10)];
  s.longest = times.back();
  return s;
}

// A 10 s H.264 clip at 30 fps with a 440 Hz tone.
inline std::string clip(int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  return mediaFile("kv_timeline_" + size + ".mp4",
                   {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=30:duration=10", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=48000:duration=10", "-c:v", "libx264", "-preset", "medium", "-crf",
                    "20", "-pix_fmt", "yuv420p", "-g", "60", "-c:a", "aac", "-b:a", "192k", "-ac", "2"});
}

// A still picture as a PNG.
inline std::string picture(int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  return mediaFile("kv_picture_" + size + ".png",
                   {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=1:duration=1", "-frames:v", "1"});
}

}  // namespace bench
