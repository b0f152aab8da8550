// Jumps in long sound files through the editor's media reader, as a user who clicks anywhere in a podcast
// recording and plays: 50 seconds asked for in a fixed random order, each after the one before (forward or back, up
// to the whole file's length), in two-hour files of AAC (MP4), MP3, Opus (Ogg) and FLAC. For every file it prints the
// wall time of a read, median, 90th percentile and longest, of the jumps forward and of those back, and beside them
// the ffmpeg tool's decode of the same seconds (seeking before it opens the file, -ss before -i; its process start
// included) with the ratio of the medians.
// KV_BENCH_SOUND_MINUTES sets the files' length (default 120); the files are made once with the ffmpeg tool
// (KV_BENCH_MEDIA names a folder to keep them in; default /tmp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchMedia.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/decode/MediaSourceReader.h"
#include "system/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr int kJumps = 50;

struct Format {
  const char* name;
  const char* extension;
  std::vector<std::string> codec;
};

// The file: a tone whose pitch wanders, in stereo, as long as asked for.
std::string soundFile(const Format& format, int minutes) {
  const std::string seconds = std::to_string(minutes * 60);
  std::vector<std::string> args = {"-f", "lavfi", "-i",
                                   "aevalsrc=0.3*sin(2*PI*(440+100*sin(t/7))*t)|0.3*sin(2*PI*(660+80*sin(t/5))*t)"
                                   ":s=48000:d=" + seconds,
                                   "-c:a"};
  args.insert(args.end(), format.codec.begin(), format.codec.end());
  return bench::mediaFile("kv_sound_" + std::to_string(minutes) + "min." + format.extension, args);
}

// The tool's wall time decoding the one second at the place, seeking before it opens the file.
double toolMilliseconds(const std::string& path, int second) {
  const Clock::time_point start = Clock::now();
  if (!bench::runFfmpeg({"-ss", std::to_string(second), "-i", path, "-t", "1", "-f", "null", "-"})) return -1;
  return millisecondsSince(start);
}

}  // namespace

int main() {
  const char* length = std::getenv("KV_BENCH_SOUND_MINUTES");
  const int minutes = length && std::atoi(length) > 0 ? std::atoi(length) : 120;
  const Format formats[] = {{"AAC in MP4", "m4a", {"aac", "-b:a", "128k"}},
                            {"MP3", "mp3", {"libmp3lame", "-b:a", "128k"}},
                            {"Opus in Ogg", "opus", {"libopus", "-b:a", "96k"}},
                            {"FLAC", "flac", {"flac", "-sample_fmt", "s16"}}};
  std::printf("%d random jumps in %d-minute files; read times in ms: median / 90th percentile / longest\n", kJumps,
              minutes);
  for (const Format& format : formats) {
    const std::string path = soundFile(format, minutes);
    Media::MediaSourceReader reader;
    if (!reader.open(System::utf8ToWide(path)) || !reader.selectAudioStream()) {
      std::fprintf(stderr, "%s did not open\n", path.c_str());
      return 1;
    }
    const int seconds = static_cast<int>(reader.length / std::max(reader.audio.rate, 1));
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> anywhere(0, std::max(seconds - 1, 0));
    if (!reader.readAudio(0)) return 1;
    int previous = 0;
    std::vector<double> forward, back, tool;
    std::vector<int> asked;
    for (int i = 0; i < kJumps; ++i) {
      const int second = anywhere(random);
      const Clock::time_point start = Clock::now();
      if (!reader.readAudio(second)) return 1;
      (second >= previous ? forward : back).push_back(millisecondsSince(start));
      asked.push_back(second);
      previous = second;
    }
    for (int second : asked) tool.push_back(toolMilliseconds(path, second));
    const bench::Spread f = bench::spreadOf(forward), b = bench::spreadOf(back), t = bench::spreadOf(tool);
    std::printf("%-12s forward (%2zu): %7.1f / %7.1f / %7.1f   back (%2zu): %7.1f / %7.1f / %7.1f\n", format.name,
                f.count, f.median, f.p90, f.longest, b.count, b.median, b.p90, b.longest);
    std::printf("%-12s the tool's -ss decode of a second: %7.1f / %7.1f / %7.1f; ratio of medians (reader / tool): "
                "forward %.3f, back %.3f\n",
                "", t.median, t.p90, t.longest, t.median > 0 ? f.median / t.median : 0.0,
                t.median > 0 ? b.median / t.median : 0.0);
  }
  return 0;
}
