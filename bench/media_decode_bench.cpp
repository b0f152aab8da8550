// Decode speed of a 1080p H.264 file through the media reader, next to the ffmpeg tool's own decode of the same
// file. Each benchmark decodes the whole file per iteration; items_per_second is frames per second:
//   BM_FfmpegTool         the tool decoding to nothing ("-f null"), its own real time
//   BM_ReaderDecodeOnly   the FFmpeg reader decoding, pictures not converted
//   BM_ReaderYuy2/Rgb32   the FFmpeg reader with each picture written in the output type
//   BM_MediaSourceReader  the editor's reader: every frame as a CPU image
// The file is made once with the ffmpeg tool (KV_BENCH_MEDIA names a folder to keep it in; default /tmp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media/gpu/ImageBuffer.h"
#include "media/decode/MediaSourceReader.h"
#include "platform/av/AvSourceReader.h"
#include "system/Text.h"

extern char** environ;

namespace {

constexpr int kFrames = 250;

// Runs ffmpeg with the arguments; its standard error goes to errorFile. True on status 0.
bool runFfmpeg(std::vector<std::string> args, const std::string& errorFile) {
  args.insert(args.begin(), {"ffmpeg", "-hide_banner", "-nostdin", "-y"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const std::string& mediaFolder() {
  static const std::string folder = [] {
    const char* dir = std::getenv("KV_BENCH_MEDIA");
    return std::string(dir && *dir ? dir : "/tmp");
  }();
  return folder;
}

// The 1080p file: 10 seconds of a moving test picture at 25 frames per second.
const std::string& movie() {
  static const std::string path = [] {
    std::string file = mediaFolder() + "/korvane2-bench-1080p-h264.mp4";
    if (access(file.c_str(), R_OK) != 0 &&
        !runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=10", "-pix_fmt", "yuv420p", "-c:v", "libx264",
                    "-preset", "veryfast", "-crf", "20", file},
                   mediaFolder() + "/korvane2-bench-make.log")) {
      std::fprintf(stderr, "could not make %s with the ffmpeg tool\n", file.c_str());
      std::exit(1);
    }
    return file;
  }();
  return path;
}

// The tool's real decode time from its -benchmark line ("bench: utime=...s stime=...s rtime=...s").
double toolDecodeSeconds() {
  std::string log = mediaFolder() + "/korvane2-bench-decode.log";
  if (!runFfmpeg({"-benchmark", "-i", movie(), "-an", "-f", "null", "-"}, log)) return -1;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  size_t at = s.rfind("rtime=");
  return at == std::string::npos ? -1 : std::atof(s.c_str() + at + 6);
}

void BM_FfmpegTool(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = toolDecodeSeconds();
    if (seconds <= 0) {
      state.SkipWithError("the ffmpeg tool failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

// Decodes every frame; convert also writes each picture in the output type into an image buffer.
void decodeAll(benchmark::State& state, Platform::AvSourceReader::Subtype subtype, bool processing, bool convert) {
  using Reader = Platform::AvSourceReader;
  int frames = 0;
  std::vector<uint8_t> image;
  for (auto _ : state) {
    Reader reader;
    if (reader.open(movie(), processing) != 0 || reader.setCurrentMediaType(Reader::kFirstVideoStream, subtype) != 0) {
      state.SkipWithError("the reader refused the file");
      return;
    }
    for (;;) {
      uint32_t flags = 0;
      std::shared_ptr<Reader::Sample> sample;
      reader.readSample(Reader::kFirstVideoStream, flags, sample);
      if (!sample) break;
      if (convert) {
        image.resize(sample->totalLength());
        benchmark::DoNotOptimize(sample->copyTo(image.data(), image.size()));
      }
      ++frames;
    }
  }
  state.SetItemsProcessed(frames);
}

void BM_ReaderDecodeOnly(benchmark::State& state) {
  decodeAll(state, Platform::AvSourceReader::Subtype::kYuy2, false, false);
}
void BM_ReaderYuy2(benchmark::State& state) { decodeAll(state, Platform::AvSourceReader::Subtype::kYuy2, false, true); }
void BM_ReaderRgb32(benchmark::State& state) {
  decodeAll(state, Platform::AvSourceReader::Subtype::kRgb32, true, true);
}

// The editor's path: every frame in order through Media::MediaSourceReader::readVideo into CPU images (YUY2).
void BM_MediaSourceReader(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    Media::MediaSourceReader reader;
    if (!reader.open(System::utf8ToWide(movie())) || !reader.selectVideoStream()) {
      state.SkipWithError("the reader refused the file");
      return;
    }
    for (int32_t n = 0; n < reader.length; ++n) {
      auto image = reader.readVideo(n);
      benchmark::DoNotOptimize(image.get());
      ++frames;
    }
  }
  state.SetItemsProcessed(frames);
}

}  // namespace

BENCHMARK(BM_FfmpegTool)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReaderDecodeOnly)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReaderYuy2)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReaderRgb32)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MediaSourceReader)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
