// Recordings whose file stores no length, through the editor's media reader, beside the same recordings with their
// length stored: a 60-minute 720p Matroska (H.264 + AAC, 4 Mbit/s) written to a pipe, as a recorder streaming its
// output writes it (no duration, no cues), the same packets copied by the tool into a Matroska file (duration and
// cues) and into a transport stream (which holds no index: read through once as well); a two-hour VBR MP3 written to
// a pipe (no Xing header: a loud five-minute intro, then quiet speech-like tones at a low bit rate, so that the
// demuxer's guess of its length is far too short) and the same MP3 copied into a file (with its Xing header).
// For every file it prints the wall time of the first open in the session (the reader as the media-file reader opens
// it: the file read through where it is), of an open again (what was learned kept), and of 50 reads at random places
// in a fixed order (a frame of the movie, a second of the sound): median / 90th percentile / longest; beside them the
// ffmpeg tool's decode of the same places (seeking before it opens the file, -ss before -i; its process start
// included, so it is a ceiling of what a jump costs the tool) for the first ten jumps, and the ratio of the medians.
// The files come from the disk cache (they are made once with the tool, KV_BENCH_MEDIA names a folder to keep them
// in, default /tmp); KV_BENCH_RECORDING_MINUTES sets the movie's length (default 60), the MP3 is twice as long.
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
#include "media/gpu/ImageBuffer.h"
#include "platform/av/AvDemuxerIndex.h"
#include "platform/av/AvPacketIndex.h"
#include "system/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr int kJumps = 50;
constexpr int kToolJumps = 10;

// A reader of the movie's pictures or of the sound, as the media-file reader opens it; false where it does not open.
bool openReader(Media::MediaSourceReader& reader, const std::string& path, bool pictures) {
  return reader.open(System::utf8ToWide(path)) && (pictures ? reader.selectVideoStream() : reader.selectAudioStream());
}

// Measures one file and prints its line; false where it does not read.
bool measure(const char* name, const std::string& path, bool pictures) {
  Platform::DemuxerIndexStore::forget();
  Platform::PacketIndexStore::forget();
  Media::MediaSourceReader reader;
  Clock::time_point start = Clock::now();
  if (!openReader(reader, path, pictures)) return false;
  const double firstOpen = millisecondsSince(start);
  start = Clock::now();
  {
    Media::MediaSourceReader again;
    if (!openReader(again, path, pictures)) return false;
  }
  const double againOpen = millisecondsSince(start);

  // Frames of the movie at 30 fps, seconds of the sound.
  const int64_t places = pictures ? reader.length : reader.length / std::max(reader.audio.rate, 1);
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int64_t> anywhere(0, std::max<int64_t>(places - 1, 0));
  std::vector<double> reads, tool;
  std::vector<int64_t> asked;
  for (int i = 0; i < kJumps; ++i) {
    const int64_t place = anywhere(random);
    start = Clock::now();
    const bool read = pictures ? reader.readVideo(static_cast<int32_t>(place)) != nullptr
                               : reader.readAudio(static_cast<int32_t>(place)) != nullptr;
    if (!read) return false;
    reads.push_back(millisecondsSince(start));
    asked.push_back(place);
  }
  for (int i = 0; i < kToolJumps; ++i) {
    const double seconds = pictures ? static_cast<double>(asked[static_cast<size_t>(i)]) / 30.0
                                    : static_cast<double>(asked[static_cast<size_t>(i)]);
    start = Clock::now();
    std::vector<std::string> args = {"-ss", std::to_string(seconds), "-i", path};
    if (pictures)
      args.insert(args.end(), {"-an", "-frames:v", "1"});
    else
      args.insert(args.end(), {"-t", "1"});
    args.insert(args.end(), {"-f", "null", "-"});
    if (!bench::runFfmpeg(args)) return false;
    tool.push_back(millisecondsSince(start));
  }
  const bench::Spread r = bench::spreadOf(reads), t = bench::spreadOf(tool);
  const double length = pictures ? static_cast<double>(reader.length) / 30.0
                                 : static_cast<double>(reader.length) / std::max(reader.audio.rate, 1);
  std::printf("%-34s %8.1f s  open %8.1f ms, again %6.1f ms  jumps %6.1f / %6.1f / %6.1f ms  tool %6.1f  ratio %.3f\n",
              name, length, firstOpen, againOpen, r.median, r.p90, r.longest, t.median,
              t.median > 0 ? r.median / t.median : 0.0);
  return true;
}

}  // namespace

int main() {
  const char* asked = std::getenv("KV_BENCH_RECORDING_MINUTES");
  const int minutes = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 60;
  const std::string seconds = std::to_string(minutes * 60);

  const std::string piped = bench::mediaFile(
      "kv_recording_" + std::to_string(minutes) + "min_piped.mkv",
      {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=" + seconds, "-f", "lavfi", "-i",
       "sine=frequency=440:sample_rate=48000:duration=" + seconds, "-c:v", "libx264", "-preset", "ultrafast", "-b:v",
       "4M", "-g", "60", "-c:a", "aac", "-b:a", "128k", "-ac", "2"},
      "matroska");
  const std::string stored = bench::mediaFile("kv_recording_" + std::to_string(minutes) + "min_stored.mkv",
                                              {"-i", piped, "-c", "copy"});
  const std::string stream = bench::mediaFile("kv_recording_" + std::to_string(minutes) + "min.ts",
                                              {"-i", piped, "-c", "copy"});

  const std::string hours = std::to_string(2 * minutes * 60);
  const std::string intro = std::to_string(std::min(300, minutes * 60));
  const std::vector<std::string> podcast = {
      "-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.7:r=44100:d=" + intro, "-f", "lavfi", "-i",
      "aevalsrc=0.05*sin(2*PI*(180+60*sin(t/3))*t)*(0.6+0.4*sin(t*5)):s=44100:d=" + hours, "-filter_complex",
      "[0][1]concat=n=2:v=0:a=1", "-ac", "2", "-c:a", "libmp3lame", "-q:a", "2"};
  const std::string mp3 =
      bench::mediaFile("kv_podcast_" + std::to_string(2 * minutes) + "min_piped.mp3", podcast, "mp3");
  const std::string mp3Stored =
      bench::mediaFile("kv_podcast_" + std::to_string(2 * minutes) + "min_stored.mp3", {"-i", mp3, "-c", "copy"});

  std::printf("Recordings without a stored length beside the same with one; %d reads at random places (movie: a "
              "frame; sound: a second), wall times: median / 90th percentile / longest\n",
              kJumps);
  const bool read = measure("Matroska, written to a pipe", piped, true) &&
                    measure("Matroska, length and cues stored", stored, true) &&
                    measure("transport stream, same packets", stream, true) &&
                    measure("VBR MP3 without Xing header", mp3, false) &&
                    measure("VBR MP3 with Xing header", mp3Stored, false);
  if (!read) {
    std::fprintf(stderr, "a file did not read\n");
    return 1;
  }
  return 0;
}
