#include "media/decode/MediaSourceReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "media/audio/AudioBlockBuffer.h"
#include "media/gpu/ImageBuffer.h"
#include "platform/av/AvError.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "system/Text.h"

using Media::MediaSourceReader;

namespace {

// 64 x 48 pictures whose luma tells the frame (up to 45 frames): 16 + 4 n on the left half, 40 more on the right;
// chroma blue (cb 90) on the top half, red (cr 170) below.
const char* kPattern =
    "format=yuv420p,geq=lum='16+4*N+40*gte(X,W/2)':cb='if(lt(Y,H/2),90,128)':cr='if(lt(Y,H/2),128,170)'";

struct Yuy2 {
  int y, u, v;
};

Yuy2 pixel(const Media::ImageBuffer& image, uint32_t x, uint32_t y) {
  const uint8_t* row = image.row(y);
  const uint8_t* pair = row + (x / 2) * 4;
  return {pair[(x & 1) * 2], pair[1], pair[3]};
}

void expectFrame(const Media::ImageBuffer& image, int n, int tolerance) {
  EXPECT_NEAR(pixel(image, 8, 8).y, 16 + 4 * n, tolerance) << "frame " << n;
  EXPECT_NEAR(pixel(image, 40, 40).y, 56 + 4 * n, tolerance) << "frame " << n;
  EXPECT_NEAR(pixel(image, 8, 8).u, 90, tolerance) << "frame " << n;
  EXPECT_NEAR(pixel(image, 8, 40).v, 170, tolerance) << "frame " << n;
}

// The tool's own decode of the file's sound as interleaved float, for comparison.
std::vector<float> toolSamples(const kvtest::TempDir& dir, const std::string& path) {
  std::string raw = dir.file("samples.f32");
  EXPECT_TRUE(kvtest::ffmpeg({"-i", path, "-vn", "-f", "f32le", raw}));
  std::string bytes = kvtest::readFile(raw);
  std::vector<float> samples(bytes.size() / 4);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
  return samples;
}

// The tool's filter that makes a hole in a sound: its stored times jump by 0.3 s at 1 s.
const char* kHole = "asetpts='if(gte(T,1),PTS+0.3/TB,PTS)'";

// The tool's decode of a file of sound alone placed by its stored times: it starts with the sound's first sample, where
// the tool's timeline starts with the container's start (for Opus in WebM 7 ms before, its first packet stored before
// zero by about its pre-skip).
std::vector<float> toolSoundByStoredTimes(const std::string& path) {
  return kvtest::toolSamples(path, 2, std::string("asetpts=PTS-STARTPTS,") + kvtest::kSoundByStoredTimes);
}

// 3.3 s of a rising tone in each channel at the rate, as the tool's source: a sample's shift changes it by up to a
// tenth.
std::string risingTone(int rate) {
  return "aevalsrc=0.5*sin(2*PI*(700+200*t)*t)|0.5*sin(2*PI*(900+100*t)*t):s=" + std::to_string(rate) + ":d=3.3";
}

// The shift, at most most samples either way, by which a block (planar stereo) holds interleaved stereo from frame
// first on: the block's sample i is the stereo's first + i - shift (silence past the stereo's ends). None when no
// such shift does.
std::optional<int> shiftOf(const Media::AudioBlockBuffer& block, const std::vector<float>& stereo, size_t first,
                           int most) {
  const auto at = [&](int64_t frame, int channel) {
    const int64_t i = 2 * frame + channel;
    return i >= 0 && i < static_cast<int64_t>(stereo.size()) ? stereo[static_cast<size_t>(i)] : 0.0f;
  };
  for (int step = 0; step <= 2 * most; ++step) {
    const int shift = step % 2 == 0 ? step / 2 : -(step + 1) / 2;  // the smallest first: 0, -1, 1, -2, ...
    bool same = block.channels == 2;
    for (int32_t i = 0; same && i < block.samples; ++i) {
      const int64_t frame = static_cast<int64_t>(first) + i - shift;
      same = block.getChannelData(0)[i] == at(frame, 0) && block.getChannelData(1)[i] == at(frame, 1);
    }
    if (same) return shift;
  }
  return std::nullopt;
}

// The seconds of a stereo sound up to the last one, read in order by a reader of their own (what reading on gives),
// interleaved; empty where one does not read.
std::vector<float> secondsReadOn(const std::string& path, int last) {
  MediaSourceReader reader;
  if (!reader.open(System::utf8ToWide(path)) || !reader.selectAudioStream()) return {};
  std::vector<float> stereo;
  for (int second = 0; second <= last; ++second) {
    const auto block = reader.readAudio(second);
    if (!block || block->channels != 2) return {};
    for (int32_t i = 0; i < block->samples; ++i)
      stereo.insert(stereo.end(), {block->getChannelData(0)[i], block->getChannelData(1)[i]});
  }
  return stereo;
}

// Compares a block (planar) with interleaved stereo from frame first on; frames past the end of expected must be
// silent.
void expectBlock(const Media::AudioBlockBuffer& block, const std::vector<float>& expected, size_t first,
                 float tolerance = 0.0f) {
  ASSERT_EQ(block.channels, 2);
  const float* left = block.getChannelData(0);
  const float* right = block.getChannelData(1);
  int mismatches = 0;
  for (int32_t i = 0; i < block.samples; ++i) {
    size_t at = (first + static_cast<size_t>(i)) * 2;
    float l = at < expected.size() ? expected[at] : 0.0f;
    float r = at + 1 < expected.size() ? expected[at + 1] : 0.0f;
    if (std::fabs(left[i] - l) > tolerance || std::fabs(right[i] - r) > tolerance) {
      if (mismatches == 0) ADD_FAILURE() << "first difference at " << i << ": " << left[i] << " against " << l;
      ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

TEST(MediaSourceReader, H264AndAacInMp4) {
  kvtest::TempDir dir;
  std::string path = dir.file("clip.mp4");
  ASSERT_TRUE(kvtest::ffmpeg({"-f",   "lavfi",   "-i",  "color=c=black:s=64x48:r=30000/1001:d=1.4",
                              "-f",   "lavfi",   "-i",  "sine=f=440:r=48000:d=1.4",
                              "-vf",  kPattern,  "-ac", "2",
                              "-c:v", "libx264", "-qp", "2",
                              "-g",   "12",      "-bf", "2",
                              "-c:a", "aac",     path}));
  MediaSourceReader video;
  ASSERT_TRUE(video.open(System::utf8ToWide(path)));
  EXPECT_TRUE(video.hasVideo);
  EXPECT_TRUE(video.hasAudio);
  ASSERT_TRUE(video.selectVideoStream());
  EXPECT_EQ(video.video.format, 107);
  EXPECT_EQ(video.video.width, 64u);
  EXPECT_EQ(video.video.height, 48u);
  EXPECT_EQ(video.video.stride, 128u);
  EXPECT_EQ(video.video.rate, 30000u);
  EXPECT_EQ(video.video.scale, 1001u);
  EXPECT_EQ(video.length, 42);

  // In order, far forward, backward, the same frame twice; frame times are 29.97 fps fractions (frame 1 at
  // 333667), so a rounding slip would show the neighbouring frame.
  for (int n : {0, 1, 2, 3, 30, 5, 5, 41}) {
    auto image = video.readVideo(n);
    ASSERT_TRUE(image) << n;
    EXPECT_EQ(image->pitch, 128u);
    expectFrame(*image, n, 2);
  }
  // Past the end: the last frame.
  auto last = video.readVideo(500);
  ASSERT_TRUE(last);
  expectFrame(*last, 41, 2);

  MediaSourceReader sound;
  ASSERT_TRUE(sound.open(System::utf8ToWide(path)));
  ASSERT_TRUE(sound.selectAudioStream());
  EXPECT_EQ(sound.audio.format, 3);
  EXPECT_EQ(sound.audio.bits, 32);
  EXPECT_EQ(sound.audio.channels, 2);
  EXPECT_EQ(sound.audio.rate, 48000);
  EXPECT_EQ(sound.audio.blockAlign, 8);
  auto expected = toolSamples(dir, path);
  ASSERT_GE(expected.size(), 2u * 67200);
  // Decoding from the start gives the tool's samples exactly, and the second block joins the first.
  for (int second : {0, 1}) {
    auto block = sound.readAudio(second);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->samples, 48000);
    expectBlock(*block, expected, static_cast<size_t>(second) * 48000);
  }
  // After a seek the decoder starts a little earlier; its noise generator makes the samples differ a little.
  auto again = sound.readAudio(0);
  ASSERT_TRUE(again);
  expectBlock(*again, expected, 0, 1e-3f);
  MediaSourceReader seeking;
  ASSERT_TRUE(seeking.open(System::utf8ToWide(path)));
  ASSERT_TRUE(seeking.selectAudioStream());
  auto middle = seeking.readAudio(1);
  ASSERT_TRUE(middle);
  expectBlock(*middle, expected, 48000, 1e-3f);
  // Beyond the end: silence.
  auto beyond = seeking.readAudio(7);
  ASSERT_TRUE(beyond);
  expectBlock(*beyond, {}, 0);
}

// Decoded planes as the drawing takes them: a picture's block serves the next picture once it has gone, even when
// other allocations of its size come in between (the allocator would hand them the freed block), and the next
// picture is whole in it (its own frame's planes, not the old ones).
TEST(MediaSourceReader, PlanarPicturesTakeTheBlocksOfGonePictures) {
  kvtest::TempDir dir;
  std::string path = dir.file("clip.mp4");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=30:d=0.5", "-vf", kPattern, "-c:v",
                              "libx264", "-qp", "2", "-g", "12", "-bf", "0", path}));
  MediaSourceReader video;
  ASSERT_TRUE(video.open(System::utf8ToWide(path)));
  ASSERT_TRUE(video.selectVideoStream());
  const auto luma = [](const Media::ImageBuffer& image, uint32_t x, uint32_t y) {
    return image.plane(0)[y * image.planePitch(0) + x];
  };
  const void* block = nullptr;
  std::vector<std::unique_ptr<void, decltype(&std::free)>> strangers;
  for (int n : {0, 1, 2, 9}) {
    SCOPED_TRACE(n);
    auto image = video.readVideo(n, true);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->format, Media::ImageBuffer::kPlanar420);
    if (block) {
      EXPECT_EQ(image->pixels.data, block);
    }
    block = image->pixels.data;
    const uint32_t capacity = image->pixels.capacity;
    EXPECT_NEAR(luma(*image, 8, 8), 16 + 4 * n, 2);
    EXPECT_NEAR(luma(*image, 40, 40), 56 + 4 * n, 2);
    EXPECT_NEAR(image->plane(1)[2 * image->planePitch(1) + 2], 90, 2);
    image.reset();
    void* stranger = nullptr;
    ASSERT_EQ(posix_memalign(&stranger, 32, capacity), 0);
    strangers.emplace_back(stranger, &std::free);
  }
  // Pictures still held keep their blocks.
  auto held = video.readVideo(3, true);
  auto next = video.readVideo(4, true);
  ASSERT_TRUE(held && next);
  EXPECT_NE(held->pixels.data, next->pixels.data);
  EXPECT_NEAR(luma(*held, 8, 8), 28, 2);
}

TEST(MediaSourceReader, MjpegAndPcmInAvi) {
  kvtest::TempDir dir;
  std::string path = dir.file("clip.avi");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=1.4", "-f", "lavfi", "-i",
                              "sine=f=1000:r=44100:d=2", "-vf", kPattern, "-ac", "2", "-c:v", "mjpeg", "-q:v", "1",
                              "-c:a", "pcm_s16le", path}));
  MediaSourceReader video;
  ASSERT_TRUE(video.open(System::utf8ToWide(path)));
  ASSERT_TRUE(video.selectVideoStream());
  EXPECT_EQ(video.video.format, 107);
  EXPECT_EQ(video.length, 50);  // the frame count follows the longer sound
  for (int n : {34, 20, 21}) {
    auto image = video.readVideo(n);
    ASSERT_TRUE(image) << n;
    expectFrame(*image, n, 4);
  }

  MediaSourceReader sound;
  ASSERT_TRUE(sound.open(System::utf8ToWide(path)));
  ASSERT_TRUE(sound.selectAudioStream());
  EXPECT_EQ(sound.length, 88200);
  auto expected = toolSamples(dir, path);
  ASSERT_EQ(expected.size(), 2u * 88200);
  for (int second : {1, 0}) {
    auto block = sound.readAudio(second);
    ASSERT_TRUE(block);
    expectBlock(*block, expected, static_cast<size_t>(second) * 44100);
  }
}

// A slot the AVI writer left without a picture: the MP3 sound's start moves the pictures on by one, so slot 1 is
// an empty chunk. Each chunk is shown for one frame's time, so a frame's picture is the first that ends after its
// moment: for frame 1 the next chunk's, the one the tool shows at that time. Full-range MJPEG keeps its range: the
// tool's studio-range YUY2, and planes that say they are full range and hold the decoder's own luma.
TEST(MediaSourceReader, AnEmptyAviSlotShowsThePictureTheToolShowsAtItsTime) {
  kvtest::TempDir dir;
  const std::string path = dir.file("gap.avi");
  // Full-range pictures: a luma ramp over the whole range that moves on by 2 pixels a picture, dark blue above and
  // bright red below.
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=size=64x36:rate=25:duration=0.4", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=44100:duration=0.4", "-vf",
                              "format=yuvj420p,geq=lum='mod(4*X+8*N,256)':cb='if(lt(Y,H/2),250,128)':"
                              "cr='if(lt(Y,H/2),128,250)'",
                              "-c:v", "mjpeg", "-q:v", "2", "-c:a", "libmp3lame", path}));
  ASSERT_EQ(kvtest::toolFrames(path, "gray", 64, 36, 1).size(), 10u);  // ten pictures in eleven slots
  const std::vector<std::string> tool = kvtest::toolFrames(path, "yuyv422", 64, 36, 2, true);
  const std::vector<std::string> luma = kvtest::toolFrames(path, "gray", 64, 36, 1, true);
  ASSERT_EQ(tool.size(), 11u);
  ASSERT_EQ(luma.size(), 11u);
  ASSERT_EQ(tool[1], tool[2]);

  // Mean and largest difference of bytes rows apart, width bytes a row.
  struct Difference {
    double mean = 0;
    int worst = 0;
  };
  const auto compare = [](const uint8_t* ours, size_t pitch, const std::string& theirs, size_t width, size_t rows) {
    Difference d;
    for (size_t y = 0; y < rows; ++y) {
      for (size_t x = 0; x < width; ++x) {
        const int delta = std::abs(ours[y * pitch + x] - static_cast<uint8_t>(theirs[y * width + x]));
        d.mean += delta;
        d.worst = std::max(d.worst, delta);
      }
    }
    d.mean /= static_cast<double>(width * rows);
    return d;
  };
  MediaSourceReader video;
  ASSERT_TRUE(video.open(System::utf8ToWide(path)));
  ASSERT_TRUE(video.selectVideoStream());
  ASSERT_EQ(video.video.format, 107);
  // In order, then back to the empty slot (a seek), and to it from the slot before.
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 7, 0, 1, 2}) {
    SCOPED_TRACE("frame " + std::to_string(n));
    auto image = video.readVideo(n);
    ASSERT_TRUE(image);
    const Difference packed = compare(image->row(0), image->pitch, tool[static_cast<size_t>(n)], 128, 36);
    // Chroma at the edge of the halves is interpolated a little differently; a neighbour picture is far off.
    EXPECT_LT(packed.mean, 1.0);
    EXPECT_LE(packed.worst, 12);
    auto planes = video.readVideo(n, true);
    ASSERT_TRUE(planes);
    ASSERT_EQ(planes->format, Media::ImageBuffer::kPlanar420);
    EXPECT_TRUE(planes->fullRange);
    const Difference plane = compare(planes->plane(0), planes->planePitch(0), luma[static_cast<size_t>(n)], 64, 36);
    EXPECT_EQ(plane.worst, 0);
  }
}

TEST(MediaSourceReader, SoundFileHasNoVideoAndPicturesWithoutYuvAreConverted) {
  kvtest::TempDir dir;
  std::string wav = dir.file("tone.wav");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=500:r=22050:d=1.5", "-ac", "2", wav}));
  MediaSourceReader sound;
  ASSERT_TRUE(sound.open(System::utf8ToWide(wav)));
  EXPECT_FALSE(sound.hasVideo);
  EXPECT_FALSE(sound.selectVideoStream());
  ASSERT_TRUE(sound.selectAudioStream());
  EXPECT_EQ(sound.length, 33075);
  auto expected = toolSamples(dir, wav);
  auto block = sound.readAudio(1);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->samples, 22050);
  expectBlock(*block, expected, 22050);  // the second half of the block is past the end: silent

  // Grey 16-bit pictures fit neither output type directly: the reader reopens the file with conversion to BGRX.
  std::string grey = dir.file("grey.mkv");
  ASSERT_TRUE(kvtest::ffmpeg(
      {"-f", "lavfi", "-i", "color=c=0x808080:s=32x16:r=10:d=0.5,format=gray16le", "-c:v", "ffv1", grey}));
  MediaSourceReader video;
  ASSERT_TRUE(video.open(System::utf8ToWide(grey)));
  ASSERT_TRUE(video.selectVideoStream());
  EXPECT_EQ(video.video.format, 88);
  EXPECT_EQ(video.video.stride, 128u);
  auto image = video.readVideo(2);
  ASSERT_TRUE(image);
  const auto* bgrx = static_cast<const uint8_t*>(image->pixels.data);
  EXPECT_NEAR(bgrx[0], 0x80, 2);
  EXPECT_NEAR(bgrx[1], 0x80, 2);
  EXPECT_NEAR(bgrx[2], 0x80, 2);
}

TEST(MediaSourceReader, DamagedFilesFailCleanly) {
  kvtest::TempDir dir;
  kvtest::LogCapture log;
  std::string noise(4096, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 11);
  kvtest::writeFile(dir.file("noise.mp4"), noise);
  MediaSourceReader reader;
  EXPECT_FALSE(reader.open(System::utf8ToWide(dir.file("noise.mp4"))));
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "MFCreateSourceReaderFromURL() failed in Media::MediaSourceReader::open() "
                           "[The data is invalid.] (HRESULT: 0x8007000D)"));
  EXPECT_FALSE(reader.open(System::utf8ToWide(dir.file("missing.mp4"))));
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "MFCreateSourceReaderFromURL() failed in Media::MediaSourceReader::open() "
                           "[The system cannot find the file specified.] (HRESULT: 0x80070002)"));
  EXPECT_FALSE(reader.selectVideoStream());

  // An AVI cut in the middle of its frames, with a damaged frame: what remains still reads.
  std::string path = dir.file("clip.avi");
  ASSERT_TRUE(
      kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=2", "-vf", kPattern, "-c:v", "mjpeg", path}));
  std::string bytes = kvtest::readFile(path);
  bytes.resize(bytes.size() / 2);
  for (size_t i = bytes.size() / 4; i < bytes.size() / 4 + 200; ++i) bytes[i] = 0x55;
  kvtest::writeFile(path, bytes);
  ASSERT_TRUE(reader.open(System::utf8ToWide(path)));
  ASSERT_TRUE(reader.selectVideoStream());
  for (int n : {0, 10, 49, 3}) EXPECT_TRUE(reader.readVideo(n)) << n;

  // A video stream that no decoder knows: the file opens, the stream cannot be selected.
  std::string unknown = kvtest::readFile(dir.file("clip.avi"));
  for (size_t at = unknown.find("MJPG"); at != std::string::npos; at = unknown.find("MJPG", at))
    unknown.replace(at, 4, "KV00");
  kvtest::writeFile(dir.file("unknown.avi"), unknown);
  ASSERT_TRUE(reader.open(System::utf8ToWide(dir.file("unknown.avi"))));
  EXPECT_TRUE(reader.hasVideo);
  EXPECT_FALSE(reader.selectVideoStream());
  EXPECT_TRUE(
      log.contains("ERROR", "Exception", "can not video decode. in Media::MediaSourceReader::setVideoDecode()"));
}

// Lengths that damaged headers claim: an MP3 whose Info header counts 1.5 billion frames (4 x 10^14 in 100 ns, over
// a year), and an AVI at 29.97 fps whose MP3 stream header claims 2^32 frames. Lengths come out of 64-bit
// products of such durations and rates; the file holds two seconds and one. A claim is bounded by what the file
// can hold, its bytes at MPEG sound's lowest bit rate (8 kbit/s); what it really holds reads as the tool decodes it.
TEST(MediaSourceReader, LengthsClaimedBeyondWhatTheFileHoldsAreBounded) {
  kvtest::TempDir dir;
  const auto put = [](std::string& bytes, size_t at, uint32_t value, bool bigEndian) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (bigEndian ? 24 - 8 * i : 8 * i));
  };
  const std::string mp3 = dir.file("claims.mp3");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=440:r=44100:d=2", "-ac", "2", "-c:a", "libmp3lame", "-b:a",
                              "128k", mp3}));
  std::string bytes = kvtest::readFile(mp3);
  const size_t info = bytes.find("Info");
  ASSERT_NE(info, std::string::npos);
  put(bytes, info + 8, 1531250000u, true);  // the frame count, after the tag and its flags
  kvtest::writeFile(mp3, bytes);
  const int64_t mp3Bytes = static_cast<int64_t>(bytes.size());

  const std::string avi = dir.file("claims.avi");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=30000/1001:d=1", "-f", "lavfi", "-i",
                              "sine=f=440:r=44100:d=1", "-vf", kPattern, "-ac", "2", "-c:v", "mjpeg", "-c:a",
                              "libmp3lame", avi}));
  bytes = kvtest::readFile(avi);
  const size_t sound = bytes.find("auds");  // the sound's stream header
  ASSERT_NE(sound, std::string::npos);
  put(bytes, sound + 32, 0xFFFFFFF0u, false);  // its length in MP3 frames
  kvtest::writeFile(avi, bytes);
  const int64_t aviBytes = static_cast<int64_t>(bytes.size());

  for (const auto& [path, fileBytes, seconds] : {std::tuple{mp3, mp3Bytes, 2}, std::tuple{avi, aviBytes, 1}}) {
    SCOPED_TRACE(path);
    const int64_t mostSeconds = fileBytes * 8 / 8000 + 1;
    MediaSourceReader sound;
    ASSERT_TRUE(sound.open(System::utf8ToWide(path)));
    ASSERT_TRUE(sound.selectAudioStream());
    EXPECT_GE(sound.length, 44100 * seconds);
    EXPECT_LE(sound.length, 44100 * mostSeconds);
    const std::vector<float> expected = toolSamples(dir, path);
    ASSERT_GE(expected.size(), 2u * 44100 * static_cast<size_t>(seconds));
    for (int second : {0, seconds + 1}) {
      auto block = sound.readAudio(second);
      ASSERT_TRUE(block);
      expectBlock(*block, expected, static_cast<size_t>(second) * 44100, 1e-3f);
    }
    MediaSourceReader video;
    ASSERT_TRUE(video.open(System::utf8ToWide(path)));
    if (!video.hasVideo) continue;
    ASSERT_TRUE(video.selectVideoStream());
    EXPECT_GE(video.length, 29);
    EXPECT_LE(video.length, mostSeconds * 30);
    for (int n : {29, 3}) {
      auto image = video.readVideo(n);
      ASSERT_TRUE(image) << n;
      expectFrame(*image, n, 4);
    }
  }
}

TEST(MediaSourceReader, ASecondTooLargeForOneBlockIsRefused) {
  kvtest::TempDir dir;
  kvtest::LogCapture log;  // keeps the expected ERROR lines out of the test's output
  // A WAVE file that claims 600 MHz: one second of float stereo would be 4.8 GB.
  auto le = [](uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
  };
  const uint32_t rate = 600000000;
  std::string format = le(1, 2) + le(2, 2) + le(rate, 4) + le(rate * 4, 4) + le(4, 2) + le(16, 2);
  std::string data(400, '\x10');
  std::string riff = "WAVEfmt " + le(16, 4) + format + "data" + le(400, 4) + data;
  kvtest::writeFile(dir.file("fast.wav"), "RIFF" + le(static_cast<uint32_t>(riff.size()), 4) + riff);

  MediaSourceReader sound;
  ASSERT_TRUE(sound.open(System::utf8ToWide(dir.file("fast.wav"))));
  ASSERT_TRUE(sound.selectAudioStream());
  ASSERT_EQ(sound.audio.blockAlign, 8);
  try {
    sound.readAudio(0);
    ADD_FAILURE() << "a 4.8 GB block was made";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Media::MediaSourceReader::readAudio"), std::string::npos) << e.what();
  }

  // A failed reopen forgets the streams of the file before.
  EXPECT_FALSE(sound.open(System::utf8ToWide(dir.file("missing.wav"))));
  EXPECT_FALSE(sound.hasAudio);
}

TEST(MediaSourceReader, SoundThatChangesItsChannelsKeepsEachBlockInOneLayout) {
  kvtest::TempDir dir;
  // Half a second of mono followed by two seconds of stereo in one MP3 stream.
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=440:r=44100:d=0.5", "-ac", "1", "-c:a", "libmp3lame",
                              dir.file("mono.mp3")}));
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=440:r=44100:d=2", "-ac", "2", "-c:a", "libmp3lame",
                              dir.file("stereo.mp3")}));
  kvtest::writeFile(dir.file("mixed.mp3"),
                    kvtest::readFile(dir.file("mono.mp3")) + kvtest::readFile(dir.file("stereo.mp3")));
  MediaSourceReader sound;
  ASSERT_TRUE(sound.open(System::utf8ToWide(dir.file("mixed.mp3"))));
  ASSERT_TRUE(sound.selectAudioStream());
  ASSERT_EQ(sound.audio.channels, 1);

  // The first second is mono: its sound up to the change, silence after it (the stereo frames do not fit).
  auto first = sound.readAudio(0);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->channels, 1);
  ASSERT_EQ(first->samples, 44100);
  const float* mono = first->getChannelData(0);
  EXPECT_GT(*std::max_element(mono + 5000, mono + 6000), 0.05f);  // the tone is an eighth of full scale
  EXPECT_EQ(std::count(mono + 30000, mono + 44100, 0.0f), 14100);
  // The next second comes in the new layout.
  auto second = sound.readAudio(1);
  ASSERT_TRUE(second);
  ASSERT_EQ(second->channels, 2);
  EXPECT_EQ(sound.audio.blockAlign, 8);
  const float* left = second->getChannelData(0);
  EXPECT_GT(*std::max_element(left + 5000, left + 6000), 0.05f);
}

// After a seek, second n starts at sample rate x n: the time stamp of the sample the decoder starts on is its
// exact time rounded to 100 ns, often down (44.1 kHz; every third 1024-sample frame at 48 kHz), and must not
// shift the block by a sample. Each second is read by a fresh reader, so each one seeks.
TEST(MediaSourceReader, SecondsAfterASeekStartOnTheirOwnSample) {
  kvtest::TempDir dir;
  struct Case {
    const char* name;
    const char* codec;
    int rate;
  } cases[] = {{"aac48.mp4", "aac", 48000}, {"aac44.m4a", "aac", 44100}, {"mp3.mp3", "libmp3lame", 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file(c.name);
    ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=1000:r=" + std::to_string(c.rate) + ":d=7", "-ac", "2",
                                "-c:a", c.codec, path}));
    auto expected = toolSamples(dir, path);
    for (int second : {1, 2, 3, 4, 5}) {
      SCOPED_TRACE(second);
      MediaSourceReader sound;
      ASSERT_TRUE(sound.open(System::utf8ToWide(path)));
      ASSERT_TRUE(sound.selectAudioStream());
      auto block = sound.readAudio(second);
      ASSERT_TRUE(block);
      // A sample's shift changes a 1 kHz tone at an eighth of full scale by up to 0.018.
      expectBlock(*block, expected, static_cast<size_t>(second) * c.rate, 2e-3f);
    }
  }
}

// Sound reads as the tool decodes it, to the sample: what the encoder put before the sound (MP3's encoder delay
// that the LAME header counts, AAC's priming, Opus's pre-skip) and after it (padding) is left out as the tool
// leaves it out, so the length is the tool's sample count and every second holds the tool's samples at their
// place, in every order a user reads them. Matroska and WebM store milliseconds: a packet's stored start is up to
// a millisecond off its first sample, and WebM's Opus starts before zero by its pre-skip. The AAC files do without
// noise substitution, whose noise the decoder draws afresh after a seek (a few thousandths off the tool's). Sound
// with a hole (its stored times jump by 0.3 s at 1 s, as a recording that lost its sound for a moment) is the
// tool's decode placed by the stored times, the hole silent: in MP4's exact clock, and in Matroska's milliseconds
// for MP3 at 48 kHz, whose frames last whole milliseconds.
TEST(MediaSourceReader, SoundIsTheToolsDecodeToTheSampleInEveryOrder) {
  kvtest::TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> codec;
    int rate;
    bool hole = false;
  } cases[] = {{"lame.mp3", {"libmp3lame"}, 44100},
               {"opus.webm", {"libopus"}, 48000},
               {"priming.mp4", {"aac", "-aac_pns", "0"}, 48000},
               {"aac.mkv", {"aac", "-aac_pns", "0"}, 44100},
               {"hole.mp4", {"aac", "-aac_pns", "0"}, 48000, true},
               {"hole.mkv", {"libmp3lame"}, 48000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    std::vector<std::string> args = {"-f", "lavfi", "-i", risingTone(c.rate), "-c:a"};
    args.insert(args.end(), c.codec.begin(), c.codec.end());
    if (c.hole) args.insert(args.end(), {"-af", kHole});
    args.push_back(path);
    ASSERT_TRUE(kvtest::ffmpeg(args));
    const std::vector<float> expected = c.hole ? toolSoundByStoredTimes(path) : kvtest::toolSamples(path);
    const int64_t samples = static_cast<int64_t>(expected.size() / 2);
    if (c.hole) {
      ASSERT_EQ(expected.size() - kvtest::toolSamples(path).size(), 2u * 14400);  // the hole survived
    }
    const int blocks = static_cast<int>((samples + c.rate - 1) / c.rate);
    for (const kvtest::ReadOrder& order : kvtest::readOrders(blocks + 1)) {
      SCOPED_TRACE(order.name);
      MediaSourceReader sound;
      ASSERT_TRUE(sound.open(System::utf8ToWide(path)));
      ASSERT_TRUE(sound.selectAudioStream());
      EXPECT_EQ(sound.length, samples);
      kvtest::readInOrder(order, [&] { sound.releaseVideoMemory(); }, [&](int second) {
        SCOPED_TRACE(second);
        auto block = sound.readAudio(second);
        ASSERT_TRUE(block);
        expectBlock(*block, expected, static_cast<size_t>(second) * static_cast<size_t>(c.rate));
      });
    }
  }
}

// Sound whose stored times wobble a few milliseconds around a steady count, as recorders that stamp their sound by a
// capture clock store it (a browser's or a webcam's WebM, some phones): the tool's bit-stream filter sets the stored
// times, in the muxer's ticks (WebM's and Matroska's milliseconds, MP4's samples). 2 ms added to every third 20 ms
// frame of Opus in WebM, and up to 4 ms either way; 1.5 ms added to every third AAC frame in MP4; up to 3 ms either
// way in Matroska. A frame counts on while its stored time lies within 10 ms of the count, as the tool's placement by
// stored times counts on: read in order, every second is the tool's plain decode to the sample. A jump lands by the
// stored times, where reading in order puts it or within the wobble of it, and inserts or cuts nothing after the
// landing: in every order, and after a decoder release, each second is the plain decode shifted by at most the wobble
// (and Matroska's rounding to the millisecond), the same shift over the whole second.
TEST(MediaSourceReader, SoundWhoseStoredTimesWobbleCountsOnWithoutBreaks) {
  kvtest::TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> codec;
    const char* times;  // the stored times, as the bit-stream filter sets them
    int mostShift;      // samples
  } cases[] = {{"third.webm", {"libopus"}, "TS+if(eq(mod(N,3),2),2,0)", 3 * 48},
               {"random.webm", {"libopus"}, "TS+round(4*sin(N*N))", 5 * 48},
               {"third.mp4", {"aac", "-aac_pns", "0"}, "TS+if(eq(mod(N,3),2),72,0)", 72},
               {"random.mkv", {"aac", "-aac_pns", "0"}, "TS+round(3*sin(N*N))", 4 * 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    std::vector<std::string> args = {"-f", "lavfi", "-i", risingTone(48000), "-c:a"};
    args.insert(args.end(), c.codec.begin(), c.codec.end());
    args.insert(args.end(), {"-bsf:a", std::string("setts=ts='") + c.times + "'", path});
    ASSERT_TRUE(kvtest::ffmpeg(args));
    const std::vector<float> expected = kvtest::toolSamples(path);
    const int64_t samples = static_cast<int64_t>(expected.size() / 2);
    // The times wobble: placed by them to the millisecond, the sound breaks.
    ASSERT_NE(kvtest::toolSamples(path, 2, "aresample=async=1:min_hard_comp=0"), expected);
    const int blocks = static_cast<int>((samples + 47999) / 48000);
    for (const kvtest::ReadOrder& order : kvtest::readOrders(blocks + 1)) {
      SCOPED_TRACE(order.name);
      MediaSourceReader sound;
      ASSERT_TRUE(sound.open(System::utf8ToWide(path)));
      ASSERT_TRUE(sound.selectAudioStream());
      EXPECT_NEAR(sound.length, samples, c.mostShift);  // found from a landing near the end
      int wrong = 0;
      kvtest::readInOrder(order, [&] { sound.releaseVideoMemory(); }, [&](int second) {
        auto block = sound.readAudio(second);
        ASSERT_TRUE(block);
        const std::optional<int> shift = shiftOf(*block, expected, static_cast<size_t>(second) * 48000, c.mostShift);
        const bool right = shift && (order.name != "in order" || *shift == 0);
        if (!right && wrong++ == 0) {
          ADD_FAILURE() << "second " << second << " is "
                        << (shift ? "shifted by " + std::to_string(*shift) + " samples"
                                  : "not the tool's decode, shifted by " + std::to_string(c.mostShift) +
                                        " samples at most");
        }
      });
      EXPECT_EQ(wrong, 0);
    }
  }
}

// A request far ahead of what the reader holds (a user who clicks further on in a long recording) moves the reader
// there instead of decoding on to it, and gives what reading on to it gives: a second 15 s ahead, the second after
// it, and one a few seconds on (decoded on to), each the second a reader reading every second in order gives, to
// the sample. Sound whose stored times wobble (Opus in WebM, up to 4 ms either way) lands within the wobble of it,
// the same shift over the whole second, as every jump does.
TEST(MediaSourceReader, AFarJumpAheadGivesWhatReadingOnGives) {
  kvtest::TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> codec;
    int mostShift;  // samples
  } cases[] = {{"aac.mp4", {"aac", "-aac_pns", "0"}, 0},
               {"mp3.mp3", {"libmp3lame"}, 0},
               {"flac.flac", {"flac"}, 0},
               {"opus.ogg", {"libopus"}, 0},
               {"wobble.webm", {"libopus", "-bsf:a", "setts=ts='TS+round(4*sin(N*N))'"}, 5 * 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "aevalsrc=0.5*sin(2*PI*(700+20*t)*t)|0.5*sin(2*PI*(900+10*t)*t):s=48000:d=21",
                                     "-c:a"};
    args.insert(args.end(), c.codec.begin(), c.codec.end());
    args.push_back(path);
    ASSERT_TRUE(kvtest::ffmpeg(args));
    const std::vector<float> readOn = secondsReadOn(path, 20);
    ASSERT_FALSE(readOn.empty());
    MediaSourceReader jump;
    ASSERT_TRUE(jump.open(System::utf8ToWide(path)));
    ASSERT_TRUE(jump.selectAudioStream());
    for (int second : {1, 16, 17, 20}) {
      SCOPED_TRACE(second);
      auto block = jump.readAudio(second);
      ASSERT_TRUE(block);
      const std::optional<int> shift = shiftOf(*block, readOn, static_cast<size_t>(second) * 48000, c.mostShift);
      EXPECT_TRUE(shift) << "not what reading on gives" << (c.mostShift ? ", shifted by the wobble at most" : "");
    }
  }
}

// Sound whose file counts none of its frames, as a recorder writing to a pipe or a cutter leaves it: a VBR MP3 without
// its Xing header, raw ADTS, and FLAC whose header gives no length, each a loud start of a few seconds and then a quiet
// tone at a low bit rate (a podcast's music, then its speech), so that the length the demuxer guesses from the bit
// rate of its first frames is far too short; and a FLAC whose header counts its first ten seconds alone. Each lasts,
// to the sample, as long as the tool decodes it, and its last second, a jump to its middle and back to its start are
// the tool's.
TEST(MediaSourceReader, SoundWhoseFileCountsNoFramesPlaysToItsEnd) {
  kvtest::TempDir dir;
  const std::vector<std::string> source = {"-f", "lavfi", "-i", "anoisesrc=d=4:c=white:a=0.8:r=44100", "-f", "lavfi",
                                           "-i", "sine=frequency=300:duration=146:sample_rate=44100",
                                           "-filter_complex", "[1]volume=0.05[quiet];[0][quiet]concat=n=2:v=0:a=1"};
  struct Case {
    std::string name;
    std::string format;
    std::vector<std::string> codec;
    int64_t counted = -1;  // the samples the FLAC header counts; -1: as the tool writes it
  } cases[] = {
      {"podcast.mp3", "mp3", {"-c:a", "libmp3lame", "-q:a", "2"}},
      {"podcast.aac", "adts", {"-c:a", "aac", "-q:a", "0.5"}},
      {"podcast.flac", "flac", {"-c:a", "flac"}},
      {"counted.flac", "flac", {"-c:a", "flac"}, 441000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    std::vector<std::string> args = source;
    args.insert(args.end(), c.codec.begin(), c.codec.end());
    ASSERT_TRUE(kvtest::ffmpegThroughPipe(args, c.format, path));
    if (c.counted >= 0) {
      // The stream information's count of samples: the last 36 bits of the 8 bytes from byte 18.
      std::string bytes = kvtest::readFile(path);
      ASSERT_EQ(bytes.compare(0, 4, "fLaC"), 0);
      uint64_t field = 0;
      for (int i = 18; i < 26; ++i) field = field << 8 | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
      field = (field & ~((uint64_t{1} << 36) - 1)) | static_cast<uint64_t>(c.counted);
      for (int i = 25; i >= 18; --i, field >>= 8) bytes[static_cast<size_t>(i)] = static_cast<char>(field & 0xFF);
      kvtest::writeFile(path, bytes);
    }
    const std::vector<float> tool = kvtest::toolSamples(path, 1);
    ASSERT_GT(tool.size(), size_t{140} * 44100);
    MediaSourceReader reader;
    ASSERT_TRUE(reader.open(System::utf8ToWide(path)));
    ASSERT_TRUE(reader.selectAudioStream());
    ASSERT_EQ(reader.audio.rate, 44100);
    ASSERT_EQ(reader.audio.channels, 1);
    EXPECT_EQ(reader.length, static_cast<int64_t>(tool.size()));
    const int last = static_cast<int>((tool.size() - 1) / 44100);
    for (int second : {last, last / 2, 0, last - 1}) {
      SCOPED_TRACE(second);
      const auto block = reader.readAudio(second);
      ASSERT_TRUE(block);
      ASSERT_EQ(block->channels, 1);
      int wrong = 0;
      for (int32_t i = 0; i < block->samples; ++i) {
        const size_t at = static_cast<size_t>(second) * 44100 + static_cast<size_t>(i);
        const float expected = at < tool.size() ? tool[at] : 0.0f;
        if (std::fabs(block->getChannelData(0)[i] - expected) > 2e-3f && wrong++ == 0)
          ADD_FAILURE() << "first wrong: sample " << i << " is " << block->getChannelData(0)[i] << ", not " << expected;
      }
    }
  }
}

// A move far ahead that the file refuses (RealMedia's demuxer, looking for a time 7 s further on in this file) is no
// failure, though the demuxer read elsewhere looking for it: the reads decode on, from the file's start, and give what
// reading on gives, also for the seconds after it.
TEST(MediaSourceReader, AFarJumpThatTheFileRefusesDecodesOn) {
  kvtest::TempDir dir;
  const std::string path = dir.file("refused.rm");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=440:r=44100:d=30", "-ac", "2", "-c:a", "ac3", path}));
  {
    using Platform::AvSourceReader;
    AvSourceReader platform;
    ASSERT_EQ(platform.open(path, false), Platform::kHResultOk);
    ASSERT_EQ(platform.setCurrentMediaType(AvSourceReader::kFirstAudioStream, AvSourceReader::Subtype::kFloat),
              Platform::kHResultOk);
    ASSERT_EQ(platform.setCurrentPosition(20 * 10000000LL), Platform::kHResultOk);
    ASSERT_LT(platform.setCurrentPosition(27 * 10000000LL), 0);  // the demuxer refuses this move
  }
  const std::vector<float> readOn = secondsReadOn(path, 29);
  ASSERT_FALSE(readOn.empty());
  MediaSourceReader jump;
  ASSERT_TRUE(jump.open(System::utf8ToWide(path)));
  ASSERT_TRUE(jump.selectAudioStream());
  ASSERT_TRUE(jump.readAudio(20));
  for (int second : {27, 28, 29}) {
    SCOPED_TRACE(second);
    auto block = jump.readAudio(second);
    ASSERT_TRUE(block);
    expectBlock(*block, readOn, static_cast<size_t>(second) * 44100);
  }
}

// Ogg Vorbis may hold packets of no bytes, which a decoder passes over: with one in a page of sound, the sound plays
// on past it to its end, in every order, as the codec's reference decoder gives it (within a 16-bit step).
TEST(MediaSourceReader, AnEmptyVorbisPacketIsPassedOver) {
  kvtest::TempDir dir;
  const std::string made = dir.file("made.ogg");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i",
                              "aevalsrc=0.5*sin(2*PI*(700+200*t)*t)|0.5*sin(2*PI*(900+100*t)*t):s=44100:d=4", "-c:a",
                              "libvorbis", made}));
  // The empty packet after the first packet of the second page of sound.
  std::vector<std::string> pages = kvtest::oggPages(kvtest::readFile(made));
  ASSERT_GT(pages.size(), 4u);
  std::string& page = pages[3];
  size_t segment = 0;  // the last segment of the page's first packet
  while (static_cast<uint8_t>(page[27 + segment]) == 255) ++segment;
  page.insert(27 + segment + 1, 1, '\0');
  page[26] = static_cast<char>(static_cast<uint8_t>(page[26]) + 1);
  page = kvtest::oggSealed(page);
  const std::string path = dir.file("empty.ogg");
  std::string joined;
  for (const std::string& p : pages) joined += p;
  kvtest::writeFile(path, joined);
  const std::vector<float> expected = kvtest::referenceVorbisSamples(path);
  ASSERT_EQ(expected, kvtest::referenceVorbisSamples(made));
  const int64_t samples = static_cast<int64_t>(expected.size() / 2);
  for (const kvtest::ReadOrder& order : kvtest::readOrders(5)) {
    SCOPED_TRACE(order.name);
    MediaSourceReader sound;
    ASSERT_TRUE(sound.open(System::utf8ToWide(path)));
    ASSERT_TRUE(sound.selectAudioStream());
    EXPECT_EQ(sound.length, samples);
    kvtest::readInOrder(order, [&] { sound.releaseVideoMemory(); }, [&](int second) {
      SCOPED_TRACE(second);
      auto block = sound.readAudio(second);
      ASSERT_TRUE(block);
      expectBlock(*block, expected, static_cast<size_t>(second) * 44100, 1.01f / 32768);
    });
  }
}

// A hole that is no whole number of the codec's frame steps, in Matroska's milliseconds: AAC's frames last 21.33 ms,
// and WebM stores the starts of Opus's 20 ms frames, which lie half a millisecond into one, rounded. The tool puts
// the frame after the hole at its stored millisecond and counts on from there, and so does the reader reading on,
// to the sample, also after a jump into the second after the hole (whose seek starts before it). A jump further on
// starts from a frame whose stored millisecond is all that tells where it lies: in a file without a hole, the
// frame steps counted from the first packet are the tool's count, and here they or the stored time are within two
// milliseconds of it (how far the hole moved the count off those steps only reading across it shows). So is the
// length, found from the sound's end.
TEST(MediaSourceReader, AHoleInMillisecondTimesIsTheToolsReadingOnAndNearItAfterAJump) {
  kvtest::TempDir dir;
  constexpr int kMostShift = 96;  // two milliseconds at 48 kHz
  const std::pair<std::string, std::vector<std::string>> files[] = {{"aac.mkv", {"aac", "-aac_pns", "0"}},
                                                                    {"opus.webm", {"libopus"}}};
  for (const auto& [name, codec] : files) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    std::vector<std::string> args = {"-f", "lavfi", "-i", risingTone(48000), "-af", kHole, "-c:a"};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(path);
    ASSERT_TRUE(kvtest::ffmpeg(args));
    const std::vector<float> expected = toolSoundByStoredTimes(path);
    const int64_t samples = static_cast<int64_t>(expected.size() / 2);
    ASSERT_GT(samples - static_cast<int64_t>(kvtest::toolSamples(path).size() / 2), 14000);  // the hole survived
    const int last = static_cast<int>((samples - 1) / 48000);
    ASSERT_EQ(last, 3);
    MediaSourceReader onward, jump, far;
    for (MediaSourceReader* reader : {&onward, &jump, &far}) {
      ASSERT_TRUE(reader->open(System::utf8ToWide(path)));
      ASSERT_TRUE(reader->selectAudioStream());
      EXPECT_NEAR(reader->length, samples, kMostShift);
    }
    for (int second = 0; second <= last + 1; ++second) {
      SCOPED_TRACE(second);
      auto block = onward.readAudio(second);
      ASSERT_TRUE(block);
      expectBlock(*block, expected, static_cast<size_t>(second) * 48000);
    }
    auto after = jump.readAudio(2);
    ASSERT_TRUE(after);
    expectBlock(*after, expected, 2 * 48000);
    auto end = far.readAudio(last);
    ASSERT_TRUE(end);
    const std::optional<int> shift = shiftOf(*end, expected, static_cast<size_t>(last) * 48000, kMostShift);
    EXPECT_TRUE(shift) << "the last second lies more than two milliseconds off the tool's";
  }
}

// Sound whose stored times go back 0.3 s at 1 s, over sound already stored (the muxer stamps the frames that would
// go back a tick apart until their own times pass the last one). What lies under the sound before it is left out, as
// the tool leaves it out placing sound by its stored times, so the sound after it keeps its time: read in order, it
// is the tool's decode so placed. The first frame stored after the overlap lies 78 samples (1.6 ms) from the count
// there, within 10 ms, and counts on as the tool counts it on; a jump past the overlap lands by the stored times, as
// far from reading on, and reads on from there without a break: in every order each second is the tool's shifted
// by at most 2 ms, the same shift over the whole second, and so is the length, found from a landing near the end.
TEST(MediaSourceReader, SoundStoredOverTheSoundBeforeItIsLeftOutThere) {
  kvtest::TempDir dir;
  const std::string path = dir.file("overlap.mp4");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", risingTone(48000), "-af", "asetpts='if(gte(T,1),PTS-0.3/TB,PTS)'",
                              "-c:a", "aac", "-aac_pns", "0", path}));
  const std::vector<float> expected = toolSoundByStoredTimes(path);
  const int64_t samples = static_cast<int64_t>(expected.size() / 2);
  const int64_t joined = static_cast<int64_t>(kvtest::toolSamples(path).size() / 2);
  ASSERT_NEAR(joined - samples, 14400, 1024);  // the 0.3 s that overlap
  for (const kvtest::ReadOrder& order : kvtest::readOrders(4)) {
    SCOPED_TRACE(order.name);
    MediaSourceReader sound;
    ASSERT_TRUE(sound.open(System::utf8ToWide(path)));
    ASSERT_TRUE(sound.selectAudioStream());
    EXPECT_NEAR(sound.length, samples, 96);
    kvtest::readInOrder(order, [&] { sound.releaseVideoMemory(); }, [&](int second) {
      SCOPED_TRACE(second);
      auto block = sound.readAudio(second);
      ASSERT_TRUE(block);
      if (order.name == "in order") {
        expectBlock(*block, expected, static_cast<size_t>(second) * 48000);
      } else {
        EXPECT_TRUE(shiftOf(*block, expected, static_cast<size_t>(second) * 48000, 96));
      }
    });
  }
}

// Variable frame rate with B-frames: pictures at 0, 20 and 70 ms of every 100 ms (stored in milliseconds). Each
// frame request at the average rate gets the picture on screen at its time: the one stored last at or before the
// millisecond of the request's moment. Packet durations say otherwise: in MP4 with B-frames a packet's duration
// is its decoding step, and the Matroska copy gives every picture one frame at the average rate.
TEST(MediaSourceReader, PicturesOfAVariableRateLastUntilTheNextOne) {
  kvtest::TempDir dir;
  std::vector<int64_t> starts;  // milliseconds
  for (int n = 0; n < 45; ++n) starts.push_back(n / 3 * 100 + (n % 3 == 0 ? 0 : n % 3 == 1 ? 20 : 70));
  std::string filter = std::string(kPattern) + ",settb=1/1000,setpts='(trunc(N/3)*100" +
                       "+if(eq(mod(N,3),1),20,0)+if(eq(mod(N,3),2),70,0))/1000/TB'";
  std::string mp4 = dir.file("vfr.mp4");
  // The encoder's clock in milliseconds too, or it rounds the starts to the source's 30 fps.
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=30:d=1.5", "-vf", filter, "-fps_mode",
                              "passthrough", "-enc_time_base", "1/1000", "-c:v", "libx264", "-qp", "2", "-g", "12",
                              "-bf", "2", "-video_track_timescale", "1000", mp4}));
  std::string mkv = dir.file("vfr.mkv");
  ASSERT_TRUE(kvtest::ffmpeg({"-i", mp4, "-c", "copy", mkv}));
  for (const std::string& path : {mp4, mkv}) {
    SCOPED_TRACE(path);
    MediaSourceReader video;
    ASSERT_TRUE(video.open(System::utf8ToWide(path)));
    ASSERT_TRUE(video.selectVideoStream());
    ASSERT_GT(video.length, 40);
    int wrong = 0;
    for (int n = 0; n < video.length; ++n) {
      // The request's moment in the file's milliseconds, rounded to the nearest.
      const int64_t rate = video.video.rate, scale = video.video.scale;
      int64_t time = (2 * int64_t{n} * 1000 * scale + rate) / (2 * rate);
      int shown = 0;
      while (shown + 1 < 45 && starts[shown + 1] <= time) ++shown;
      auto image = video.readVideo(n);
      ASSERT_TRUE(image) << n;
      int luma = pixel(*image, 8, 8).y;
      if (std::abs(luma - (16 + 4 * shown)) > 2 && wrong++ == 0) {
        ADD_FAILURE() << "first wrong: request " << n << " at " << time << " got luma " << luma << ", picture "
                      << shown << " has " << 16 + 4 * shown;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Seeks in a variable rate with B-frames (pictures 33 ms apart, then 100 ms, then 17 ms; milliseconds, no packet
// durations): read backwards, every request seeks, and each still gets the first picture that ends after its
// moment (where the next one starts). The key frame that opens the 100 ms run is decoded 200 ms before it is
// shown; a seek landing there for a moment in between would start with a picture shown too late.
TEST(MediaSourceReader, SeeksLandOnAPictureShownByTheMoment) {
  kvtest::TempDir dir;
  auto start = [](int k) { return k < 10 ? k * 33 : k < 20 ? 330 + (k - 10) * 100 : 1330 + (k - 20) * 17; };
  const std::string path = dir.file("vfr.mp4");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=30:d=1.3334", "-vf",
                              std::string(kPattern) +
                                  ",settb=1/1000,setpts='if(lt(N,10),N*33,if(lt(N,20),330+(N-10)*100,1330+(N-20)*17))'",
                              "-fps_mode", "passthrough", "-enc_time_base", "1/1000", "-c:v", "libx264", "-qp", "2",
                              "-bf", "2", "-g", "12", "-video_track_timescale", "1000", path}));
  MediaSourceReader video;
  ASSERT_TRUE(video.open(System::utf8ToWide(path)));
  ASSERT_TRUE(video.selectVideoStream());
  ASSERT_EQ(video.length, 40);
  const int64_t rate = video.video.rate, scale = video.video.scale;
  int wrong = 0;
  for (int n = static_cast<int>(video.length) - 1; n >= 0; --n) {
    const int64_t moment = (2 * n * scale * 1000 + rate) / (2 * rate);
    int shown = 0;
    while (shown + 1 < 41 && start(shown + 1) <= moment) ++shown;
    auto image = video.readVideo(n);
    ASSERT_TRUE(image) << n;
    const int luma = pixel(*image, 8, 8).y;
    if (std::abs(luma - (16 + 4 * shown)) > 2 && wrong++ == 0) {
      ADD_FAILURE() << "first wrong: request " << n << " at " << moment << " ms got luma " << luma << ", picture "
                    << shown << " has " << 16 + 4 * shown;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A request's picture is judged in the stream's own clock: the one whose stored start is at or before the tick
// a muxer stores for the request's moment (the nearest). 29.97 fps in Matroska's milliseconds stores frame n at
// the rounded millisecond, after the exact moment for many frames: each request still gets its own picture. With
// nanosecond ticks (an MP4 without packet durations), a picture that starts a few ticks after the moment is not
// on screen yet, though the same 100 ns unit holds both.
TEST(MediaSourceReader, RequestsMeetPicturesExactlyAtTheirStoredBoundaries) {
  kvtest::TempDir dir;
  const std::string mkv = dir.file("ntsc.mkv");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=30000/1001:d=1.5", "-vf", kPattern,
                              "-c:v", "libx264", "-qp", "2", "-bf", "2", mkv}));
  const std::string mp4 = dir.file("ns.mp4");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=30:d=1.5", "-vf",
                              std::string(kPattern) +
                                  ",settb=1/1000000000,setpts='ceil(N*1000000000/30)+30*mod(N,2)'",
                              "-fps_mode", "passthrough", "-enc_time_base", "1/1000000000", "-c:v", "libx264", "-qp",
                              "2", "-g", "12", "-bf", "2", "-video_track_timescale", "1000000000", mp4}));
  struct File {
    std::string path;
    int64_t ticksPerSecond;
    std::function<int64_t(int64_t)> start;  // picture k's stored start, in ticks
  } files[] = {
      {mkv, 1000, [](int64_t k) { return (k * 1001 * 2 + 30) / 60; }},
      {mp4, 1000000000, [](int64_t k) { return (k * 1000000000 + 29) / 30 + 30 * (k % 2); }},
  };
  for (const File& file : files) {
    SCOPED_TRACE(file.path);
    MediaSourceReader video;
    ASSERT_TRUE(video.open(System::utf8ToWide(file.path)));
    ASSERT_TRUE(video.selectVideoStream());
    ASSERT_GT(video.length, 40);
    const int64_t rate = video.video.rate, scale = video.video.scale;
    int wrong = 0;
    for (int n = 0; n < video.length && n < 45; ++n) {
      const int64_t moment = (2 * n * scale * file.ticksPerSecond + rate) / (2 * rate);
      int shown = 0;
      while (shown + 1 < 45 && file.start(shown + 1) <= moment) ++shown;
      auto image = video.readVideo(n);
      ASSERT_TRUE(image) << n;
      const int luma = pixel(*image, 8, 8).y;
      if (std::abs(luma - (16 + 4 * shown)) > 2 && wrong++ == 0) {
        ADD_FAILURE() << "first wrong: request " << n << " got luma " << luma << ", picture " << shown << " has "
                      << 16 + 4 * shown;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Forward requests past key frames and within groups of pictures (with B-frames) give exactly the pictures the
// tool decodes, with fewer pictures decoded than reading on through every frame up to each request: the
// pictures that cannot be on screen at the request are left out (H.264 pictures no other is decoded from), and
// the reader starts afresh at the last picture before the request that decoding can start from (an H.264 IDR
// picture; an HEVC random access point, whose leading pictures are shown before it; every MJPEG picture). Also an
// open group of pictures in H.264 (its I pictures are no such start) in Matroska (starts without decoding times),
// a release of the decoder between requests (as after an export), and a request back (a seek) and on from there.
TEST(MediaSourceReader, ForwardRequestsGiveThePicturesOfReadingOnWithLessDecoding) {
  kvtest::TempDir dir;
  constexpr int kFrames = 150;
  const std::vector<std::string> source = {"-f", "lavfi", "-i", "testsrc2=s=128x96:r=25:d=6"};
  const std::string groups = "keyint=8:min-keyint=8:bframes=3:scenecut=0";
  struct Movie {
    std::string name;
    std::vector<std::string> codec;
    double mostDecoded;  // pictures decoded, at most this share of those decoded reading on
  } movies[] = {
      {"closed.mp4", {"-c:v", "libx264", "-x264-params", groups + ":b-adapt=0"}, 0.5},
      {"open.mkv", {"-c:v", "libx264", "-x264-params", groups + ":b-adapt=0:open-gop=1"}, 0.8},
      {"random.mp4", {"-c:v", "libx265", "-x265-params", groups + ":log-level=error"}, 0.7},
      {"intra.avi", {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-q:v", "3"}, 0.2},
  };
  // -1: the decoder is given back.
  const int requests[] = {2, 5, 19, 21, 27, 50, 51, 63, -1, 70, 74, 101, 140, 33, 47, 149};
  for (const Movie& movie : movies) {
    SCOPED_TRACE(movie.name);
    const std::string path = dir.file(movie.name);
    std::vector<std::string> args = source;
    args.insert(args.end(), movie.codec.begin(), movie.codec.end());
    args.push_back(path);
    ASSERT_TRUE(kvtest::ffmpeg(args));
    const std::string raw = dir.file(movie.name + ".yuv");
    ASSERT_TRUE(kvtest::ffmpeg({"-i", path, "-f", "rawvideo", "-fps_mode", "passthrough", raw}));
    const std::string pictures = kvtest::readFile(raw);
    constexpr size_t kPicture = 128 * 96 * 3 / 2;
    ASSERT_EQ(pictures.size(), kFrames * kPicture);

    MediaSourceReader jumping, stepping;
    for (MediaSourceReader* reader : {&jumping, &stepping}) {
      ASSERT_TRUE(reader->open(System::utf8ToWide(path)));
      ASSERT_TRUE(reader->selectVideoStream());
      ASSERT_EQ(reader->length, kFrames);
    }
    int last = -1;
    for (int n : requests) {
      if (n < 0) {
        jumping.source->releaseVideoDecoder();
        stepping.source->releaseVideoDecoder();
        continue;
      }
      SCOPED_TRACE(n);
      auto image = jumping.readVideo(n, true);
      ASSERT_TRUE(image);
      ASSERT_EQ(image->format, Media::ImageBuffer::kPlanar420);
      const char* expected = pictures.data() + n * kPicture;
      int wrongRows = 0;
      for (int i = 0; i < 3; ++i) {
        const uint32_t width = i == 0 ? 128 : 64;
        for (uint32_t r = 0; r < image->planeRows(i); ++r, expected += width) {
          if (std::memcmp(image->plane(i) + size_t(r) * image->planePitch(i), expected, width) != 0) ++wrongRows;
        }
      }
      EXPECT_EQ(wrongRows, 0);
      // Reading on: every frame up to the request.
      for (int k = n > last ? last + 1 : n; k <= n; ++k) ASSERT_TRUE(stepping.readVideo(k, true));
      last = n;
    }
    // Given back, the decoders have finished what they were given.
    jumping.source->releaseVideoDecoder();
    stepping.source->releaseVideoDecoder();
    const double decoded = static_cast<double>(jumping.source->decodedPictures());
    const double readingOn = static_cast<double>(stepping.source->decodedPictures());
    EXPECT_GE(readingOn, 170);
    EXPECT_LE(decoded, movie.mostDecoded * readingOn) << decoded << " against " << readingOn;
  }
}

// Once a run of reads ends, the blocks kept for the planar pictures to come go, and a picture still held then
// does not bring its block back; the next read is what a fresh reader gives.
TEST(MediaSourceReader, TheBlocksKeptForPlanarPicturesGoWhenARunEnds) {
  kvtest::TempDir dir;
  const std::string path = dir.file("run.mp4");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=128x96:r=25:d=1", "-c:v", "libx264", path}));
  MediaSourceReader reader, fresh;
  for (MediaSourceReader* r : {&reader, &fresh}) {
    ASSERT_TRUE(r->open(System::utf8ToWide(path)));
    ASSERT_TRUE(r->selectVideoStream());
  }
  for (int n = 0; n < 8; ++n) ASSERT_TRUE(reader.readVideo(n, true));
  EXPECT_GT(reader.keptPlaneBytes(), 0u);
  std::shared_ptr<Media::ImageBuffer> held = reader.readVideo(8, true);
  ASSERT_TRUE(held);
  reader.releaseVideoMemory();
  EXPECT_EQ(reader.keptPlaneBytes(), 0u);
  held.reset();
  EXPECT_EQ(reader.keptPlaneBytes(), 0u);

  auto next = reader.readVideo(12, true);
  auto expected = fresh.readVideo(12, true);
  ASSERT_TRUE(next && expected);
  for (int i = 0; i < 3; ++i) {
    for (uint32_t r = 0; r < next->planeRows(i); ++r) {
      ASSERT_EQ(std::memcmp(next->plane(i) + size_t(r) * next->planePitch(i),
                            expected->plane(i) + size_t(r) * expected->planePitch(i), i == 0 ? 128 : 64),
                0)
          << "plane " << i << " row " << r;
    }
  }
}
