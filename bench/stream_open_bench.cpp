// Opening a long MPEG transport stream as a camcorder writes it (1080p H.264 at 24 Mbit/s with AC-3 sound in an
// .m2ts file, some 1 GB), through the input service as the editor opens it:
//  1. the first open, which reads the file through for its packet index (from the page cache: the file was made
//     or read just before);
//  2. a small MP4 asked for 0.2 s into that open, on another thread: how long its open takes;
//  3. a second open of the stream after the file cache let it go (the index is kept for the session);
//  4. a jump back: a frame near the end is read, then the frame a minute in, beside the ffmpeg tool's own decode
//     of that frame with -ss before -i (its wall time), and the ratio of the two.
// KV_BENCH_STREAM_MB sets the stream's size in MB (default 1024); the files are made once with the ffmpeg tool
// (KV_BENCH_MEDIA names a folder to keep them in; default /tmp).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "bench/BenchMedia.h"
#include "bench/BenchSupport.h"
#include "media/gpu/ImageBuffer.h"
#include "platform/av/AvPacketIndex.h"
#include "plugin/input/InputFile.h"
#include "plugin/input/InputService.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr int kBitRate = 24000000;

// The stream: as many seconds of a moving 1080p test picture and a tone as make the size asked for.
std::string stream(int megabytes) {
  const int seconds = std::max(10, static_cast<int>(int64_t{megabytes} * 8 * 1000000 / kBitRate));
  const std::string d = std::to_string(seconds);
  return bench::mediaFile("kv_stream_" + std::to_string(megabytes) + "mb.m2ts",
                          {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=" + d, "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=48000:duration=" + d, "-c:v", "libx264", "-preset",
                           "superfast", "-b:v", "24M", "-maxrate", "24M", "-bufsize", "24M", "-g", "25", "-pix_fmt",
                           "yuv420p", "-c:a", "ac3", "-ac", "2", "-f", "mpegts", "-mpegts_m2ts_mode", "1"});
}

// Reads the file once, so that every open below reads it from the page cache as the first one does.
void readThrough(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> block(size_t{8} << 20);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
  }
}

// The wall time of the tool decoding the one picture at the time, seeking before it opens the file.
double toolSeconds(const std::string& path, double time) {
  const Clock::time_point start = Clock::now();
  if (!bench::runFfmpeg({"-ss", std::to_string(time), "-i", path, "-frames:v", "1", "-an", "-f", "null", "-"}))
    return -1;
  return secondsSince(start);
}

}  // namespace

int main() {
  bench::useDataFolder("korvane2-stream-open-bench");
  const char* size = std::getenv("KV_BENCH_STREAM_MB");
  const int megabytes = size && std::atoi(size) > 0 ? std::atoi(size) : 1024;
  const std::string path = stream(megabytes);
  const std::string small = bench::clip(320, 180);
  readThrough(path);
  std::printf("stream: %s, %.0f MB\n", path.c_str(), std::filesystem::file_size(path) / 1e6);

  System::Service<Setting::SettingService>::acquire();
  Plugin::InputService& input = System::Service<Plugin::InputService>::acquire();
  {
    Platform::PacketIndexStore::forget();
    const uint64_t packets = Platform::PacketIndexStore::packetsRead();
    const Clock::time_point start = Clock::now();
    std::future<double> other = std::async(std::launch::async, [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const Clock::time_point asked = Clock::now();
      const bool opened = input.getInputFile(System::utf8ToWide(small), Plugin::InputService::kVideo) != nullptr;
      return opened ? secondsSince(asked) : -1.0;
    });
    const std::shared_ptr<Plugin::InputFile> file =
        input.getInputFile(System::utf8ToWide(path), Plugin::InputService::kVideo);
    const double first = secondsSince(start);
    if (!file) {
      std::fprintf(stderr, "the stream did not open\n");
      return 1;
    }
    std::printf("first open:             %7.3f s (%llu packets read through, %d frames)\n", first,
                static_cast<unsigned long long>(Platform::PacketIndexStore::packetsRead() - packets), file->frameCount);
    std::printf("small MP4 meanwhile:    %7.3f s\n", other.get());
  }
  input.clearFileCache();
  const uint64_t packets = Platform::PacketIndexStore::packetsRead();
  Clock::time_point start = Clock::now();
  const std::shared_ptr<Plugin::InputFile> file =
      input.getInputFile(System::utf8ToWide(path), Plugin::InputService::kVideo);
  std::printf("second open:            %7.3f s (%llu packets read through)\n", secondsSince(start),
              static_cast<unsigned long long>(Platform::PacketIndexStore::packetsRead() - packets));

  const int minute = std::min(file->frameCount / 2, static_cast<int>(60 * file->rate / file->scale));
  if (!file->readVideo(file->frameCount - 10)) return 1;
  start = Clock::now();
  if (!file->readVideo(minute)) return 1;
  const double jump = secondsSince(start);
  const double tool = toolSeconds(path, static_cast<double>(minute) * file->scale / file->rate);
  std::printf("jump back to frame %d: %7.3f s; the tool's -ss decode of it %.3f s; ratio %.2f\n", minute, jump, tool,
              tool > 0 ? jump / tool : 0.0);

  System::Service<Plugin::InputService>::release();
  System::Service<Setting::SettingService>::release();
  return 0;
}
