// Loading large picture files through the image service: time per load, and the memory a load takes at its peak.
// Each load runs once more in a child process whose peak resident size, less what it held before, is reported as
// peak_MiB (the finished image itself is 256 MiB at 8192 x 8192).
//   BM_Load/png_rgb, png_rgba, jpeg   decoded straight into the image
//   BM_Load/gif                       decoded apart and converted into the image in bands
//   BM_FirstPicture                   a 6000 x 4000 phone photo (JPEG) opened through the still-image reader
//                                     and its picture read, as the image cache does before it first shows
// The files are made once with the ffmpeg tool (KV_BENCH_MEDIA names a folder to keep them in; default /tmp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media/decode/ImageService.h"
#include "media/gpu/ImageBuffer.h"
#include "plugin/input/ImageFileReader.h"
#include "plugin/input/InputFile.h"
#include "system/Text.h"

extern char** environ;

namespace {

struct Picture {
  const char* name;
  const char* filter;  // of the 8192 x 8192 test picture
};
const Picture kPictures[] = {
    {"png_rgb.png", "format=rgb24"},
    {"png_rgba.png", "format=rgba"},
    {"jpeg.jpg", "format=yuvj420p"},
    {"gif.gif", "format=rgb8"},
};

bool runFfmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), {"ffmpeg", "-hide_banner", "-nostdin", "-y", "-loglevel", "error"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The test picture of that size, made once.
std::string pathOf(const Picture& picture, const std::string& size = "8192x8192") {
  const char* dir = std::getenv("KV_BENCH_MEDIA");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/kv_bench_" + size + "_" + picture.name;
  if (access(path.c_str(), R_OK) != 0) {
    std::string filter = "testsrc2=s=" + size + ":d=1," + picture.filter;
    if (!runFfmpeg({"-f", "lavfi", "-i", filter, "-frames:v", "1", path})) return {};
  }
  return path;
}

// Resident kilobytes of this process now (VmRSS).
long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

std::string selfPath;

// The peak resident size a load adds, measured in a fresh process (this program run with --peak <file>) so that
// earlier loads do not hide it. Forking instead would leave the child without Qt's conversion threads.
double peakMiB(const std::string& file) {
  std::string out = file + ".peak";
  std::vector<std::string> args = {selfPath, "--peak", file};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  int spawned = posix_spawn(&pid, selfPath.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  std::ifstream in(out);
  double mib = -1;
  in >> mib;
  unlink(out.c_str());
  return mib;
}

// The child's side: one load, then its peak resident size less what it held before, in MiB.
int measurePeak(const std::string& file) {
  long before = residentKiB();
  Media::ImageService service;
  auto image = service.loadFromFile(System::utf8ToWide(file));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.1f\n", double(usage.ru_maxrss - before) / 1024.0);
  return image ? 0 : 1;
}

void BM_Load(benchmark::State& state) {
  const Picture& picture = kPictures[state.range(0)];
  std::string file = pathOf(picture);
  if (file.empty()) {
    state.SkipWithError("the ffmpeg tool could not make the picture");
    return;
  }
  std::wstring path = System::utf8ToWide(file);
  state.SetLabel(picture.name);
  Media::ImageService service;
  for (auto _ : state) {
    auto image = service.loadFromFile(path);
    benchmark::DoNotOptimize(image->pixels.data);
  }
  state.counters["peak_MiB"] = peakMiB(file);
}

// The time from opening a still to its first picture: the reader's open (which gives the picture's size and
// format) and the read of frame 0.
void BM_FirstPicture(benchmark::State& state) {
  std::string file = pathOf(kPictures[2], "6000x4000");
  if (file.empty()) {
    state.SkipWithError("the ffmpeg tool could not make the picture");
    return;
  }
  std::wstring path = System::utf8ToWide(file);
  Plugin::ImageFileReader reader;
  for (auto _ : state) {
    std::shared_ptr<Plugin::InputFile> opened = reader.open(path);
    if (!opened) {
      state.SkipWithError("the picture did not open");
      return;
    }
    auto image = opened->readVideo(0);
    benchmark::DoNotOptimize(image->pixels.data);
  }
}

}  // namespace

BENCHMARK(BM_Load)->DenseRange(0, 3)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FirstPicture)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return measurePeak(argv[2]);
  selfPath = argv[0];
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
