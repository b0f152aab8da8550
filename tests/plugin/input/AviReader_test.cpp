#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "media/audio/AudioBlockBuffer.h"
#include "media/gpu/ImageBuffer.h"
#include "plugin/input/AviBuilder.h"
#include "plugin/input/AviFileInput.h"
#include "plugin/input/AviFileReader.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "system/Text.h"

namespace {

using kvtest::AviBuilder;
using Plugin::AviFileInput;

std::shared_ptr<AviFileInput> openAvi(const std::string& path) {
  return std::dynamic_pointer_cast<AviFileInput>(Plugin::AviFileReader().open(System::utf8ToWide(path)));
}

std::string write(const kvtest::TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir.file(name);
  kvtest::writeFile(path, bytes);
  return path;
}

// Frame n of the builder's files: blue 20 n, green 10 x, red 30 y.
void expectBuilderFrame(const Media::ImageBuffer& image, int n) {
  ASSERT_EQ(image.format, 87);
  ASSERT_EQ(image.width, 8u);
  ASSERT_EQ(image.height, 4);
  EXPECT_EQ(image.row(0)[0], static_cast<uint8_t>(20 * n)) << "frame " << n;
  EXPECT_EQ(image.row(3)[5 * 4 + 1], 50) << "frame " << n;
  EXPECT_EQ(image.row(3)[5 * 4 + 2], 90) << "frame " << n;
}

// Mean absolute difference of a YUY2 image and the tool's frame of the same size.
double difference(const Media::ImageBuffer& image, const std::string& tool) {
  double sum = 0;
  const uint32_t row = image.width * 2;
  for (uint32_t y = 0; y < static_cast<uint32_t>(image.height); ++y) {
    for (uint32_t x = 0; x < row; ++x) sum += std::abs(image.row(y)[x] - static_cast<uint8_t>(tool[y * row + x]));
  }
  return sum / (row * image.height);
}

// The tool's frame nearest to a YUY2 image (by the mean difference).
size_t nearest(const Media::ImageBuffer& image, const std::vector<std::string>& tool) {
  size_t best = 0;
  for (size_t n = 1; n < tool.size(); ++n)
    if (difference(image, tool[n]) < difference(image, tool[best])) best = n;
  return best;
}

// The tool writes the gap that a late video start leaves as an empty chunk after the first picture, never before
// it; writers that start the video chunks with the gap write the same file with that chunk moved to the front.
// Moves the one empty video chunk in front of the first video chunk, keeping the "idx1" entries (offsets from
// "movi") in step; the file keeps its size.
std::string emptyChunkFirst(const std::string& avi) {
  const size_t movi = avi.find("movi");
  const size_t idx1 = avi.rfind("idx1");
  const size_t entries = AviBuilder::get32(avi, idx1 + 4) / 16;
  const size_t first = idx1 + 8;
  size_t video = entries;
  size_t empty = entries;
  for (size_t i = 0; i < entries; ++i) {
    const size_t at = first + 16 * i;
    if (avi.compare(at, 2, "00") != 0) continue;
    if (video == entries) video = i;
    if (AviBuilder::get32(avi, at + 12) == 0 && empty == entries) empty = i;
  }
  if (video == entries || empty == entries) return {};
  const uint32_t from = AviBuilder::get32(avi, first + 16 * video + 8);
  const uint32_t to = AviBuilder::get32(avi, first + 16 * empty + 8);
  std::string out = avi.substr(0, movi + from) + avi.substr(movi + to, 8) + avi.substr(movi + from, to - from) +
                    avi.substr(movi + to + 8);
  std::vector<std::string> index;
  for (size_t i = 0; i < entries; ++i) index.push_back(avi.substr(first + 16 * i, 16));
  for (std::string& entry : index) {
    const uint32_t offset = AviBuilder::get32(entry, 8);
    if (offset >= from && offset < to) AviBuilder::put32(entry, 8, offset + 8);
  }
  std::string gap = index[empty];
  AviBuilder::put32(gap, 8, from);
  index.erase(index.begin() + static_cast<std::ptrdiff_t>(empty));
  index.insert(index.begin() + static_cast<std::ptrdiff_t>(video), gap);
  for (size_t i = 0; i < entries; ++i) out.replace(first + 16 * i, 16, index[i]);
  return out;
}

TEST(AviReader, EveryIndexFormReadsTheSameFramesAndSound) {
  kvtest::TempDir dir;
  struct Form {
    AviBuilder::Index index;
    const char* name;
  } forms[] = {{AviBuilder::Index::Relative, "relative"},
               {AviBuilder::Index::Absolute, "absolute"},
               {AviBuilder::Index::None, "scanned"},
               {AviBuilder::Index::OpenDml, "opendml"}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    AviBuilder builder;
    builder.index = form.index;
    std::shared_ptr<AviFileInput> file = openAvi(write(dir, std::string(form.name) + ".avi", builder.build()));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->flags, 3u);
    EXPECT_EQ(file->frameCount, 6);
    EXPECT_EQ(file->rate, 10u);
    EXPECT_EQ(file->scale, 1u);
    EXPECT_EQ(file->pixelFormat, 87);
    EXPECT_EQ(file->sampleCount, 3000);
    EXPECT_EQ(file->samplesPerSecond, 1000);
    // Frames of both RIFF chunks of the OpenDML file, in any order; past the end the last one.
    for (int n : {0, 5, 2, 3, 4, 1}) expectBuilderFrame(*file->readVideo(n), n);
    expectBuilderFrame(*file->readVideo(99), 5);
    // Three seconds of sound in blocks of one second: sample i is i / 32768 (right: negative), then silence.
    for (int block : {1, 0, 2, 3}) {
      std::shared_ptr<Media::AudioBlockBuffer> sound = file->readAudio(block);
      ASSERT_TRUE(sound);
      ASSERT_EQ(sound->samples, 1000);
      for (int i : {0, 499, 500, 999}) {
        const int sample = block * 1000 + i;
        const float expected = sample < 3000 ? static_cast<int16_t>(sample) / 32768.0f : 0.0f;
        EXPECT_EQ(sound->getChannelData(0)[i], expected) << sample;
        EXPECT_EQ(sound->getChannelData(1)[i], sample < 3000 ? static_cast<int16_t>(-sample) / 32768.0f : 0.0f);
      }
    }
  }
}

TEST(AviReader, HeaderCountsAndFormatsItCannotServe) {
  kvtest::TempDir dir;
  kvtest::LogCapture log;
  AviBuilder claims;
  claims.headerFrames = 20;
  std::shared_ptr<AviFileInput> file = openAvi(write(dir, "claims.avi", claims.build()));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->frameCount, 6);
  EXPECT_TRUE(log.contains("INFO", "Plugin::AviFileInput::FileParse::open", "invalid video frame num info."));

  // 8-bit sound is not served: the file opens with its pictures alone.
  AviBuilder eightBit;
  eightBit.audioBits = 8;
  file = openAvi(write(dir, "eight.avi", eightBit.build()));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->flags, 1u);
  EXPECT_FALSE(file->readAudio(0));

  // Stereo float at 2^29 Hz: a second of it is 4 GiB, more than one block may be. The rate is refused at open.
  std::string fast = AviBuilder().build();
  const size_t wave = fast.find("strf", fast.find("auds"));
  AviBuilder::put16(fast, wave + 8, 3);
  AviBuilder::put32(fast, wave + 8 + 4, 1u << 29);
  AviBuilder::put16(fast, wave + 8 + 12, 8);
  AviBuilder::put16(fast, wave + 8 + 14, 32);
  file = openAvi(write(dir, "fast.avi", fast));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->flags, 1u);
  EXPECT_FALSE(file->readAudio(0));
  EXPECT_TRUE(log.contains("INFO", "Plugin::AviFileInput::openAudioDecompressor",
                           "audio sampling rate not supported. rate=536870912"));
}

// Counts that an index claims are bounded by the bytes the file holds: a standard index that claims more
// entries, or a larger chunk, than the file has left reads the entries that are there.
TEST(AviReader, IndexCountsAreBoundedByTheFile) {
  kvtest::TempDir dir;
  AviBuilder builder;
  builder.index = AviBuilder::Index::OpenDml;
  builder.audio = false;
  const std::string whole = builder.build();
  // The video index of the second RIFF chunk ends the file.
  const size_t last = whole.rfind("ix00");
  ASSERT_EQ(last + 8 + 24 + 3 * 8, whole.size());
  const struct {
    uint32_t chunkSize;
    uint32_t entries;
  } claims[] = {{24 + 8 * 1003, 1003}, {0xFFFFFFF0u, 0xFFFFFFFFu}};
  for (const auto& claim : claims) {
    SCOPED_TRACE(claim.entries);
    std::string bytes = whole;
    AviBuilder::put32(bytes, last + 4, claim.chunkSize);
    AviBuilder::put32(bytes, last + 8 + 4, claim.entries);
    std::shared_ptr<AviFileInput> file = openAvi(write(dir, "claims.avi", bytes));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->videoIndex.size(), 6u);
    EXPECT_EQ(file->frameCount, 6);
    for (int n : {5, 0, 3}) expectBuilderFrame(*file->readVideo(n), n);
  }
}

// Uncompressed RGB stored top-down (a negative height, as the tool writes raw RGB) reads the right way up.
TEST(AviReader, TopDownRgbFramesMatchTheToolsDecode) {
  kvtest::TempDir dir;
  const struct {
    const char* format;
    int32_t pixelFormat;
  } forms[] = {{"bgr24", 88}, {"bgra", 87}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.format);
    const std::string path = dir.file(std::string(form.format) + ".avi");
    ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25:duration=0.2", "-c:v", "rawvideo",
                                "-pix_fmt", form.format, path}));
    std::shared_ptr<AviFileInput> file = openAvi(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->pixelFormat, form.pixelFormat);
    EXPECT_EQ(file->height, 36);
    const std::vector<std::string> tool = kvtest::toolFrames(path, "bgra", 64, 36, 4);
    ASSERT_EQ(tool.size(), 5u);
    for (int n : {3, 0}) {
      std::shared_ptr<Media::ImageBuffer> image = file->readVideo(n);
      ASSERT_TRUE(image);
      int wrong = 0;
      for (uint32_t y = 0; y < 36; ++y) {
        for (uint32_t x = 0; x < 64 * 4; ++x) {
          if (x % 4 != 3 && image->row(y)[x] != static_cast<uint8_t>(tool[n][y * 64 * 4 + x])) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << "frame " << n;
    }
  }
}

// An uncompressed YUY2 chunk shorter than its picture gives its rows; the rest of the frame is black in YUY2
// (luma 16, chroma 128), not zero bytes, which show green.
TEST(AviReader, AShortYuy2ChunkLeavesTheRestOfTheFrameBlack) {
  kvtest::TempDir dir;
  const std::string path = dir.file("yuy2.avi");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25:duration=0.2", "-c:v", "rawvideo",
                              "-pix_fmt", "yuyv422", path}));
  std::shared_ptr<AviFileInput> file = openAvi(path);
  ASSERT_TRUE(file);
  const std::vector<std::string> tool = kvtest::toolFrames(path, "yuyv422", 64, 36, 2);
  ASSERT_EQ(tool.size(), 5u);
  constexpr uint32_t kRow = 64 * 2, kRowsGiven = 10;
  file->videoIndex[2].size = kRow * kRowsGiven;
  std::shared_ptr<Media::ImageBuffer> image = file->readVideo(2);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->format, 107);
  int wrong = 0;
  for (uint32_t y = 0; y < 36; ++y) {
    for (uint32_t x = 0; x < kRow; ++x) {
      const uint8_t want = y < kRowsGiven ? static_cast<uint8_t>(tool[2][y * kRow + x]) : x % 2 == 0 ? 16 : 128;
      if (image->row(y)[x] != want) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Damaged files fail to open or read with an error; nothing reads outside the file or crashes.
TEST(AviReader, DamagedFilesGiveErrorsNotCrashes) {
  kvtest::TempDir dir;
  kvtest::LogCapture log;
  AviBuilder builder;
  const std::string whole = builder.build();

  EXPECT_FALSE(openAvi(write(dir, "empty.avi", "")));
  EXPECT_FALSE(openAvi(write(dir, "text.avi", "not a riff file at all")));
  std::string wave = whole;
  wave.replace(8, 4, "WAVE");
  EXPECT_FALSE(openAvi(write(dir, "wave.avi", wave)));

  // Cut in the middle of its frames: the whole frames are there; the cut one repeats the frame before.
  const size_t firstFrame = whole.find("00db");
  const std::string cut = whole.substr(0, firstFrame + 8 + 3 * (8 + 128 + 8 + 2000) + 40);
  std::shared_ptr<AviFileInput> file = openAvi(write(dir, "cut.avi", cut));
  ASSERT_TRUE(file);
  expectBuilderFrame(*file->readVideo(1), 1);
  expectBuilderFrame(*file->readVideo(3), 2);

  // An "idx1" whose offsets point past the end: its chunks read as empty, so no frame has data.
  std::string broken = whole;
  const size_t idx1 = broken.find("idx1");
  for (size_t at = idx1 + 8 + 8; at + 4 <= broken.size(); at += 16) AviBuilder::put32(broken, at, 0x7FFFFFF0u);
  file = openAvi(write(dir, "broken-idx1.avi", broken));
  ASSERT_TRUE(file);
  EXPECT_THROW(file->readVideo(2), std::exception);
  EXPECT_TRUE(log.contains("WARN", "Plugin::AviFileInput::FileParse::open", "chunks out of file: 12"));

  // A super index that points past the end fails the open.
  AviBuilder opendml;
  opendml.index = AviBuilder::Index::OpenDml;
  std::string pointing = opendml.build();
  const size_t indx = pointing.find("indx");
  AviBuilder::put64(pointing, indx + 8 + 24, 0x10000000ull);
  EXPECT_FALSE(openAvi(write(dir, "indx.avi", pointing)));
}

// Full-range (JPEG-range) MJPEG of 4:2:0 and 4:4:4 pictures reads with the tool's own colours: the range is
// converted as full range, not as studio range.
TEST(AviReader, FullRangeMjpegMatchesTheToolsDecode) {
  kvtest::TempDir dir;
  for (const char* format : {"yuvj420p", "yuvj444p"}) {
    SCOPED_TRACE(format);
    const std::string path = dir.file(std::string(format) + ".avi");
    ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25:duration=0.2", "-c:v", "mjpeg",
                                "-q:v", "2", "-pix_fmt", format, path}));
    std::shared_ptr<AviFileInput> file = openAvi(path);
    ASSERT_TRUE(file);
    const std::vector<std::string> tool = kvtest::toolFrames(path, "yuyv422", 64, 36, 2);
    ASSERT_EQ(tool.size(), 5u);
    for (int n : {0, 4}) {
      std::shared_ptr<Media::ImageBuffer> image = file->readVideo(n);
      ASSERT_TRUE(image);
      EXPECT_LT(difference(*image, tool[static_cast<size_t>(n)]), 2.0) << "frame " << n;
    }
  }
}

// MJPEG frames through the picture decoder and PCM sound, compared with the tool's own decode of the file.
TEST(AviReader, MjpegFramesAndPcmSoundMatchTheToolsDecode) {
  kvtest::TempDir dir;
  const std::string path = dir.file("clip.avi");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25:duration=1.2", "-f", "lavfi", "-i",
                              "sine=frequency=300:sample_rate=32000:duration=1.2", "-ac", "2", "-c:v", "mjpeg",
                              "-q:v", "2", "-pix_fmt", "yuvj422p", "-c:a", "pcm_s16le", path}));
  std::shared_ptr<AviFileInput> file = openAvi(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->pixelFormat, 107);
  EXPECT_EQ(file->frameCount, 30);
  const std::vector<std::string> tool = kvtest::toolFrames(path, "yuyv422", 64, 36, 2);
  ASSERT_EQ(tool.size(), 30u);
  for (int n : {0, 29, 7, 8, 3}) {
    std::shared_ptr<Media::ImageBuffer> image = file->readVideo(n);
    ASSERT_TRUE(image);
    EXPECT_LT(difference(*image, tool[static_cast<size_t>(n)]), 2.0) << "frame " << n;
  }
  const std::vector<float> samples = kvtest::toolSamples(path);
  ASSERT_GE(samples.size(), 2u * 38000);
  std::shared_ptr<Media::AudioBlockBuffer> second = file->readAudio(1);
  ASSERT_TRUE(second);
  for (int i : {0, 1, 5000, 5999}) {
    EXPECT_EQ(second->getChannelData(0)[i], samples[2 * (32000 + i)]) << i;
    EXPECT_EQ(second->getChannelData(1)[i], samples[2 * (32000 + i) + 1]) << i;
  }
  // A damaged frame is an error, and the decoder's resume point is dropped with it.
  std::string bytes = kvtest::readFile(path);
  file->readVideo(4);
  const Plugin::AviFileInput::VideoEntry frame5 = file->videoIndex[5];
  for (uint32_t i = 2; i < frame5.size; ++i) bytes[frame5.position + i] = static_cast<char>(0xFF);
  const std::string damagedPath = write(dir, "damaged.avi", bytes);
  std::shared_ptr<AviFileInput> damaged = openAvi(damagedPath);
  ASSERT_TRUE(damaged);
  ASSERT_TRUE(damaged->readVideo(4));
  EXPECT_EQ(damaged->lastDecodedFrame, 4);
  EXPECT_THROW(damaged->readVideo(5), std::exception);
  EXPECT_EQ(damaged->lastDecodedFrame, -256);
  std::shared_ptr<Media::ImageBuffer> after = damaged->readVideo(6);
  ASSERT_TRUE(after);
  EXPECT_LT(difference(*after, tool[6]), 2.0);
}

// A slot the writer left without a picture is an empty chunk: the frame keeps the picture decoded last, the one
// of the last chunk before it that holds data, however the read gets there (read on, jumped to from before or
// from after it). Here the tool's pictures (which leave the empty slots out) are compared frame by frame. In the
// MJPEG file the sound's start moved the pictures on by one (slot 1 is empty, every picture a key frame); in the
// MPEG-4 file a picture taken out between key frames left slot 3 empty.
TEST(AviReader, AnEmptyChunkKeepsThePictureDecodedLast) {
  kvtest::TempDir dir;
  struct Fixture {
    const char* name;
    std::vector<std::string> args;
    int32_t frames;
    int32_t empty;
    std::vector<int> reads;
  } fixtures[] = {
      {"mjpeg",
       {"-f", "lavfi", "-i", "color=size=64x36:rate=25:duration=0.4", "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=44100:duration=0.4", "-vf", "format=yuv420p,geq=lum='16+16*N+X':cb=128:cr=128",
        "-c:v", "mjpeg", "-q:v", "3", "-c:a", "libmp3lame"},
       11,
       1,
       {0, 1, 2, 7, 1, 10, 12, 2, 1}},
      {"mpeg4",
       {"-f", "lavfi", "-i", "color=size=64x36:rate=25:duration=0.8", "-vf",
        "format=yuv420p,geq=lum='16+8*N+X':cb=128:cr=128,select='not(eq(n\\,3))'", "-fps_mode", "passthrough",
        "-c:v", "mpeg4", "-q:v", "2", "-g", "6", "-bf", "0"},
       20,
       3,
       {4, 3, 2, 3, 4, 15, 3, 0, 5}},
  };
  for (Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const std::string path = dir.file(std::string(fixture.name) + ".avi");
    fixture.args.push_back(path);
    ASSERT_TRUE(kvtest::ffmpeg(fixture.args));
    std::shared_ptr<AviFileInput> file = openAvi(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->frameCount, fixture.frames);
    for (int32_t n = 0; n < fixture.frames; ++n) ASSERT_EQ(file->videoIndex[size_t(n)].size == 0, n == fixture.empty);
    const std::vector<std::string> tool = kvtest::toolFrames(path, "yuyv422", 64, 36, 2);
    ASSERT_EQ(tool.size(), size_t(fixture.frames - 1));
    for (int n : fixture.reads) {
      std::shared_ptr<Media::ImageBuffer> image = file->readVideo(n);
      ASSERT_TRUE(image) << n;
      // Up to the empty slot the tool's picture n; the empty slot repeats the one before; after it picture n - 1.
      const int slot = std::min(n, fixture.frames - 1);
      const size_t picture = static_cast<size_t>(slot < fixture.empty ? slot : slot - 1);
      EXPECT_LT(difference(*image, tool[picture]), 2.0) << "frame " << n;
    }
    // Empty chunks at the end keep the last picture before them.
    const int32_t last = fixture.frames - 1;
    file->videoIndex[size_t(last)].size = 0;
    file->videoIndex[size_t(last - 1)].size = 0;
    for (int n : {last - 1, last, 6, last, last + 2}) {
      std::shared_ptr<Media::ImageBuffer> image = file->readVideo(n);
      ASSERT_TRUE(image) << n;
      EXPECT_LT(difference(*image, tool[n == 6 ? 5 : size_t(last - 3)]), 2.0) << "frame " << n << " at the end";
    }
  }
}

// Inter-coded frames: reading on decodes one frame; a jump decodes from the key frame before it.
TEST(AviReader, ReadsOnFromTheLastFrameAndJumpsFromKeyFrames) {
  kvtest::TempDir dir;
  const std::string path = dir.file("mpeg4.avi");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25:duration=2.4", "-c:v", "mpeg4",
                              "-q:v", "2", "-g", "12", "-bf", "0", path}));
  std::shared_ptr<AviFileInput> file = openAvi(path);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->frameCount, 60);
  const std::vector<std::string> tool = kvtest::toolFrames(path, "yuyv422", 64, 36, 2);
  ASSERT_EQ(tool.size(), 60u);
  struct Step {
    int frame;
    uint64_t decoded;  // frames decoded by this read
  } steps[] = {{10, 11}, {11, 1}, {12, 1}, {50, 3}, {11, 12}, {59, 12}};
  for (const Step& step : steps) {
    const uint64_t before = file->decodedFrames;
    std::shared_ptr<Media::ImageBuffer> image = file->readVideo(step.frame);
    ASSERT_TRUE(image) << step.frame;
    EXPECT_EQ(file->decodedFrames - before, step.decoded) << "frame " << step.frame;
    EXPECT_LT(difference(*image, tool[static_cast<size_t>(step.frame)]), 2.0) << "frame " << step.frame;
  }
}

// B-frames, as converters and capture tools write them: the file stores the pictures in decode order, one chunk
// per frame, and the codec gives each picture some chunks later and the last ones at the end. Frame k is the k-th
// picture the tool's decode gives, in every order a user reads. A file whose video starts one frame late (its
// first video chunk empty, the sound leading) shows the first picture at frame 0 and picture k - 1 at frame k.
TEST(AviReader, BFramePicturesComeInTheToolsOrderAndALateStartShowsTheFirst) {
  kvtest::TempDir dir;
  struct Fixture {
    const char* name;
    std::vector<std::string> codec;
    const char* late;  // the video's times moved on until the tool leaves one empty chunk
  } fixtures[] = {
      {"h264", {"-c:v", "libx264", "-bf", "2"}, ",setpts=PTS+3"},
      {"mpeg4", {"-c:v", "mpeg4", "-bf", "2", "-q:v", "3"}, ",setpts=PTS+2"},
  };
  // A pattern that scrolls by 3 pixels a frame: every picture differs from the others, and the motion is what
  // B-frames are chosen for.
  const std::string pattern =
      "format=yuv420p,geq=lum='16+mod(4*(X+3*N)+2*Y\\,220)':cb='98+mod(2*(Y+N)\\,60)':cr=128";
  for (const Fixture& fixture : fixtures) {
    for (const bool late : {false, true}) {
      SCOPED_TRACE(std::string(fixture.name) + (late ? ", late" : ""));
      const std::string path = dir.file(std::string(fixture.name) + (late ? "-late.avi" : ".avi"));
      std::vector<std::string> args = {"-f", "lavfi", "-i", "color=size=64x48:rate=25:duration=2", "-f", "lavfi",
                                       "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-vf",
                                       late ? pattern + fixture.late : pattern};
      args.insert(args.end(), fixture.codec.begin(), fixture.codec.end());
      args.insert(args.end(), {"-c:a", "pcm_s16le", path});
      ASSERT_TRUE(kvtest::ffmpeg(args));
      if (late) {
        const std::string moved = emptyChunkFirst(kvtest::readFile(path));
        ASSERT_FALSE(moved.empty());
        kvtest::writeFile(path, moved);
        // The tool's own demuxer finds the first video chunk empty: its first picture has time stamp 1.
        std::string times;
        ASSERT_TRUE(kvtest::runTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=dts",
                                     "-of", "csv=p=0", path},
                                    {}, &times));
        ASSERT_EQ(times.substr(0, times.find('\n')), "1");
      }
      const std::vector<std::string> tool = kvtest::toolFrames(path, "yuyv422", 64, 48, 2);
      ASSERT_EQ(tool.size(), 50u);
      std::shared_ptr<AviFileInput> file = openAvi(path);
      ASSERT_TRUE(file);
      ASSERT_EQ(file->flags, 3u);
      ASSERT_EQ(file->pixelFormat, 107);
      ASSERT_EQ(file->frameCount, late ? 51 : 50);
      for (const kvtest::ReadOrder& order : kvtest::readOrders(file->frameCount)) {
        SCOPED_TRACE(order.name);
        kvtest::readInOrder(order, [&] { file->releaseVideoDecoder(); }, [&](int n) {
          std::shared_ptr<Media::ImageBuffer> image = file->readVideo(n);
          ASSERT_TRUE(image) << "frame " << n;
          const size_t picture = late ? static_cast<size_t>(std::max(n - 1, 0)) : static_cast<size_t>(n);
          EXPECT_LT(difference(*image, tool[picture]), 1.0) << "frame " << n;
          ASSERT_EQ(nearest(*image, tool), picture) << "frame " << n;
        });
      }
    }
  }
}

}  // namespace
