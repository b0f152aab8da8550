#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/audio/AudioBlockBuffer.h"
#include "media/decode/ImageService.h"
#include "media/gpu/ImageBuffer.h"
#include "platform/av/AvDemuxerIndex.h"
#include "platform/av/AvError.h"
#include "platform/av/AvPacketIndex.h"
#include "platform/av/AvSourceReader.h"
#include "plugin/input/ImageFileReader.h"
#include "plugin/input/InputFile.h"
#include "plugin/input/InputPlugin.h"
#include "plugin/input/InputService.h"
#include "plugin/input/MediaFileReader.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace {

using Plugin::InputFile;
using Plugin::InputService;

double difference(const Media::ImageBuffer& image, const std::string& tool) {
  double sum = 0;
  const uint32_t row = image.width * 2;
  for (uint32_t y = 0; y < static_cast<uint32_t>(image.height); ++y) {
    for (uint32_t x = 0; x < row; ++x) sum += std::abs(image.row(y)[x] - static_cast<uint8_t>(tool[y * row + x]));
  }
  return sum / (row * image.height);
}

// Where a second of sound (at the rate) first differs from interleaved samples of so many channels (stereo unless
// said) by more than the tolerance (the samples past their end must be silent), as text; empty where it does not.
std::string firstWrongSample(const Media::AudioBlockBuffer& block, const std::vector<float>& interleaved, int second,
                             int32_t rate, float tolerance, int channels = 2) {
  if (block.channels != channels) return std::to_string(block.channels) + " channels";
  if (block.samples != rate) return std::to_string(block.samples) + " samples, not a second's";
  const size_t width = static_cast<size_t>(channels);
  for (int32_t i = 0; i < block.samples; ++i) {
    const size_t at = (static_cast<size_t>(second) * static_cast<size_t>(rate) + static_cast<size_t>(i)) * width;
    for (int c = 0; c < channels; ++c) {
      const float expected = at + c < interleaved.size() ? interleaved[at + static_cast<size_t>(c)] : 0.0f;
      const float got = block.getChannelData(c)[i];
      if (std::fabs(got - expected) > tolerance)
        return "sample " + std::to_string(i) + " channel " + std::to_string(c) + " is " + std::to_string(got) +
               ", not " + std::to_string(expected);
    }
  }
  return {};
}

// The luma of a YUY2 picture, row by row.
std::string lumaOf(const Media::ImageBuffer& image) {
  std::string luma;
  for (uint32_t y = 0; y < static_cast<uint32_t>(image.height); ++y) {
    for (uint32_t x = 0; x < image.width; ++x) luma.push_back(static_cast<char>(image.row(y)[2 * x]));
  }
  return luma;
}

// A picture of a joined recording as the platform reader gives it: its time, and which recording and picture it is
// (the luma of its top half is 16 + 20 x the recording, of its bottom half 16 + 4 x the picture).
struct Picture {
  int64_t time = 0;
  int recording = -1;
  int number = -1;
  bool operator==(const Picture& other) const {
    return time == other.time && recording == other.recording && number == other.number;
  }
};

void PrintTo(const Picture& p, std::ostream* out) {
  *out << "recording " << p.recording << " picture " << p.number << " at " << p.time;
}

// Opens the movie with only one of its streams read, as the subtype; whether that worked.
bool openAlone(Platform::AvSourceReader& reader, const std::string& path, int stream,
               Platform::AvSourceReader::Subtype subtype) {
  using Platform::AvSourceReader;
  const int other =
      stream == AvSourceReader::kFirstVideoStream ? AvSourceReader::kFirstAudioStream : AvSourceReader::kFirstVideoStream;
  return reader.open(path, false) == Platform::kHResultOk &&
         reader.setStreamSelection(other, false) == Platform::kHResultOk &&
         reader.setCurrentMediaType(stream, subtype) == Platform::kHResultOk;
}

// Every picture of a 64x48 movie in order; with release, the decoder given back before each read.
std::vector<Picture> picturesInOrder(const std::string& path, bool release) {
  using Platform::AvSourceReader;
  std::vector<Picture> pictures;
  AvSourceReader reader;
  if (!openAlone(reader, path, AvSourceReader::kFirstVideoStream, AvSourceReader::Subtype::kYuy2)) return pictures;
  for (;;) {
    if (release) reader.releaseVideoDecoder();
    uint32_t flags = 0;
    std::shared_ptr<AvSourceReader::Sample> sample;
    if (reader.readSample(AvSourceReader::kFirstVideoStream, flags, sample) != Platform::kHResultOk || !sample ||
        !sample->data())
      return pictures;
    const auto luma = [&](int y) { return sample->data()[y * 128 + 64]; };
    pictures.push_back({sample->time(), static_cast<int>(std::lround((luma(6) - 16) / 20.0)),
                        static_cast<int>(std::lround((luma(42) - 16) / 4.0))});
  }
}

// The left channel of a 48 kHz stereo sound read in order, each block at the sample of its time; empty where it
// does not read.
std::vector<float> leftChannelInOrder(const std::string& path) {
  using Platform::AvSourceReader;
  std::vector<float> left;
  AvSourceReader reader;
  if (!openAlone(reader, path, AvSourceReader::kFirstAudioStream, AvSourceReader::Subtype::kFloat)) return left;
  for (;;) {
    uint32_t flags = 0;
    std::shared_ptr<AvSourceReader::Sample> block;
    if (reader.readSample(AvSourceReader::kFirstAudioStream, flags, block) != Platform::kHResultOk || !block)
      return left;
    const auto* samples = reinterpret_cast<const float*>(block->data());
    const size_t at = static_cast<size_t>(std::llround(block->time() * 48000 / 1e7));
    const size_t count = block->totalLength() / 8;
    if (left.size() < at + count) left.resize(at + count);
    for (size_t i = 0; i < count; ++i) left[at + i] = samples[2 * i];
  }
}

class MediaReaders : public ::testing::Test {
 protected:
  std::shared_ptr<InputFile> get(const std::string& path, int32_t kind) {
    return service->getInputFile(System::utf8ToWide(path), kind);
  }
  // The file opened anew: nothing read before reaches it.
  std::shared_ptr<InputFile> fresh(const std::string& path, int32_t kind) {
    service->clearFileCache();
    return get(path, kind);
  }

  // Reads a file in every order a user reads it (count frames, or one-second blocks), each order on a fresh file and
  // with a decoder release where the order has one: read(file, n, first) reads n and says whether it is right,
  // and reports what it read when it is the first wrong one of the order.
  void readInEveryOrder(const std::string& path, int32_t kind, int count,
                        const std::function<bool(InputFile&, int, bool)>& read) {
    for (const kvtest::ReadOrder& order : kvtest::readOrders(count)) {
      SCOPED_TRACE(order.name);
      const std::shared_ptr<InputFile> file = fresh(path, kind);
      ASSERT_TRUE(file);
      int wrong = 0;
      kvtest::readInOrder(order, [&] { file->releaseVideoDecoder(); }, [&](int n) {
        if (!read(*file, n, wrong == 0)) ++wrong;
      });
      EXPECT_EQ(wrong, 0);
    }
  }

  // Every frame in every order shows the picture whose luma is given for it (those of reading in order, say).
  void expectLumaInEveryOrder(const std::string& path, const std::vector<std::string>& luma) {
    const int count = static_cast<int>(luma.size());
    readInEveryOrder(path, InputService::kVideo, count, [&](InputFile& file, int n, bool first) {
      const std::shared_ptr<Media::ImageBuffer> image = file.readVideo(n);
      const bool same = image && lumaOf(*image) == luma[static_cast<size_t>(n)];
      if (!same && first) ADD_FAILURE() << "first wrong: frame " << n << " is not what reading in order shows";
      return same;
    });
  }

  // Every second in every order is the sound given (interleaved, stereo unless said), within the tolerance.
  void expectSecondsInEveryOrder(const std::string& path, int32_t kind, int seconds, const std::vector<float>& sound,
                                 float tolerance, int channels = 2) {
    readInEveryOrder(path, kind, seconds, [&](InputFile& file, int n, bool first) {
      const std::shared_ptr<Media::AudioBlockBuffer> block = file.readAudio(n);
      const std::string wrong =
          block ? firstWrongSample(*block, sound, n, file.samplesPerSecond, tolerance, channels) : "no block";
      if (!wrong.empty() && first) ADD_FAILURE() << "first wrong: block " << n << ": " << wrong;
      return wrong.empty();
    });
  }

  // Every frame in every order is the tool's picture of that number (past the tool's last, the last one).
  void expectToolsPicturesInEveryOrder(const std::string& path, const std::vector<std::string>& tool) {
    ASSERT_FALSE(tool.empty());
    const std::shared_ptr<InputFile> opened = fresh(path, InputService::kVideo);
    ASSERT_TRUE(opened);
    readInEveryOrder(path, InputService::kVideo, opened->frameCount, [&](InputFile& file, int n, bool first) {
      const size_t expected = std::min(static_cast<size_t>(n), tool.size() - 1);
      const std::shared_ptr<Media::ImageBuffer> image = file.readVideo(n);
      if (image && difference(*image, tool[expected]) < 1.5) return true;
      if (!first) return false;
      size_t shown = 0;  // the nearest of the tool's pictures
      for (size_t k = 1; image && k < tool.size(); ++k) {
        if (difference(*image, tool[k]) < difference(*image, tool[shown])) shown = k;
      }
      ADD_FAILURE() << "first wrong: frame " << n << " shows "
                    << (image ? "picture " + std::to_string(shown) : std::string("nothing")) << ", not picture "
                    << expected;
      return false;
    });
  }

  // Every second in every order is the tool's (stereo samples; silence past their end). After a seek the decoder
  // starts a little earlier and its first samples differ a little.
  void expectToolsSamplesInEveryOrder(const std::string& path, const std::vector<float>& tool) {
    const std::shared_ptr<InputFile> opened = fresh(path, InputService::kAudio);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->channels, 2);
    const int32_t rate = opened->samplesPerSecond;
    const int blocks = static_cast<int>((tool.size() / 2 + rate - 1) / rate);
    expectSecondsInEveryOrder(path, InputService::kAudio, blocks, tool, 2e-3f);
  }

  kvtest::TempDir dir;
  System::ServiceRef<Setting::SettingService> settings;
  System::ServiceRef<InputService> service;
};

// Opening a still reads its header alone: the picture is decoded when it is read, once a read.
TEST_F(MediaReaders, AStillImageIsOneFrameWhateverTheFrameNumber) {
  const std::string path = dir.file("still.png");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=0x336699:s=6x4", "-frames:v", "1", path}));
  const uint64_t decoded = Media::ImageService::decodedPictures();
  std::shared_ptr<InputFile> file = get(path, InputService::kVideo);
  ASSERT_TRUE(file);
  EXPECT_EQ(Media::ImageService::decodedPictures(), decoded);
  EXPECT_EQ(file->plugin->name, L"WIC image file reader");
  EXPECT_EQ(file->frameCount, 1);
  EXPECT_EQ(file->rate, 1u);
  EXPECT_EQ(file->scale, 1u);
  EXPECT_EQ(file->width, 6);
  EXPECT_EQ(file->height, 4);
  EXPECT_EQ(file->pixelFormat, 28);
  for (int frame : {0, 7, -3}) {
    std::shared_ptr<Media::ImageBuffer> image = file->readVideo(frame);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, file->pixelFormat);
    EXPECT_NEAR(image->row(1)[0], 0x33, 3);  // straight RGBA (the tool's colour source is YUV)
    EXPECT_NEAR(image->row(1)[2], 0x99, 3);
  }
  EXPECT_EQ(Media::ImageService::decodedPictures(), decoded + 3);
  // Not kept open: the image cache keeps the picture.
  EXPECT_EQ(service->cachedFileCount(), 0u);
  EXPECT_FALSE(get(path, InputService::kAudio));
}

// A picture that does not decode is refused by the image reader, and the next plug-in for the extension is
// tried.
TEST_F(MediaReaders, ADamagedImageFallsToTheNextPlugin) {
  struct Counting : Plugin::InputPlugin {
    Counting() : InputPlugin(L"Counting", std::wstring(L"Png (*.png)\0*.png\0", 19), L"", kVideo) {}
    std::shared_ptr<InputFile> open(const std::wstring&) override {
      ++attempts;
      return {};
    }
    int attempts = 0;
  };
  std::shared_ptr<Counting> next;
  service->registerPlugin("Counting", [&] { return next = std::make_shared<Counting>(); });
  service->updateExtTypeList();
  const std::string good = dir.file("good.png");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=4x4", "-frames:v", "1", good}));
  ASSERT_TRUE(get(good, InputService::kVideo));
  EXPECT_EQ(next->attempts, 0);
  const std::string path = dir.file("broken.png");
  kvtest::writeFile(path, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\x7f'));
  EXPECT_FALSE(get(path, InputService::kVideo));
  EXPECT_EQ(next->attempts, 1);
}

// A still whose header reads opens without its pixels being decoded: damaged pixels fail at the read, with an
// error line and no picture. A header that claims more than a GPU image can hold is refused at open, before
// anything is decoded or allocated.
TEST_F(MediaReaders, AStillWhosePixelsAreDamagedOpensAndFailsAtItsRead) {
  kvtest::LogCapture log;
  const std::string whole = dir.file("whole.png");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x48", "-frames:v", "1", whole}));
  const std::string png = kvtest::readFile(whole);
  const std::string cut = dir.file("cut.png");
  kvtest::writeFile(cut, png.substr(0, png.size() / 2));
  std::shared_ptr<InputFile> file = get(cut, InputService::kVideo);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->width, 64);
  EXPECT_EQ(file->height, 48);
  EXPECT_FALSE(file->readVideo(0));
  bool failed = false;
  for (const auto& record : log.records()) {
    failed |= record.level == "ERROR" &&
              record.text.find("failed in Media::ImageService::loadFromFile()") != std::string::npos;
  }
  EXPECT_TRUE(failed);

  const std::string huge = dir.file("huge.png");
  kvtest::writeFile(huge, kvtest::pngHeaderOnly(100000, 100000));
  const uint64_t decoded = Media::ImageService::decodedPictures();
  EXPECT_FALSE(get(huge, InputService::kVideo));
  EXPECT_EQ(Media::ImageService::decodedPictures(), decoded);
  bool tooLarge = false;
  for (const auto& record : log.records()) tooLarge |= record.text.find("image too large.") != std::string::npos;
  EXPECT_TRUE(tooLarge);
}

// A photo's orientation tag is not followed: a picture stored 16 x 8 with the tag "turn 90 degrees" opens and
// reads as stored, left half red and right half blue, and its header's size is the read picture's.
TEST_F(MediaReaders, AStillsOrientationTagIsNotFollowed) {
  const std::string plain = dir.file("plain.jpg");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=16x8,drawbox=x=8:w=8:h=8:c=blue:t=fill", "-frames:v",
                              "1", "-q:v", "2", plain}));
  // An EXIF block after the start marker: one big-endian entry, orientation (0x0112) = 6.
  const std::string tiff(
      "MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
      "\x00\x00\x00\x00",
      26);
  const std::string exif = std::string("\xff\xe1\x00\x22" "Exif\x00\x00", 10) + tiff;
  const std::string jpeg = kvtest::readFile(plain);
  const std::string path = dir.file("turned.jpg");
  kvtest::writeFile(path, jpeg.substr(0, 2) + exif + jpeg.substr(2));
  std::shared_ptr<InputFile> file = get(path, InputService::kVideo);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->width, 16);
  EXPECT_EQ(file->height, 8);
  std::shared_ptr<Media::ImageBuffer> image = file->readVideo(0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 16u);
  EXPECT_EQ(image->height, 8);
  EXPECT_GT(image->row(4)[0], 200);           // red at the left
  EXPECT_GT(image->row(4)[15 * 4 + 2], 200);  // blue at the right
}

TEST_F(MediaReaders, SoundFilesHaveNoVideo) {
  const std::string path = dir.file("tone.wav");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=500:sample_rate=22050:duration=1.5", "-ac", "1",
                              "-c:a", "pcm_s16le", path}));
  EXPECT_FALSE(get(path, InputService::kVideo));
  std::shared_ptr<InputFile> file = get(path, InputService::kAudio);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->flags, 2u);
  EXPECT_EQ(file->samplesPerSecond, 22050);
  EXPECT_EQ(file->channels, 1);
  EXPECT_EQ(file->sampleCount, 33075);
  const std::vector<float> tool = kvtest::toolSamples(path, 1);
  std::shared_ptr<Media::AudioBlockBuffer> second = file->readAudio(1);
  ASSERT_TRUE(second);
  for (int i : {0, 100, 11024}) EXPECT_EQ(second->getChannelData(0)[i], tool[22050 + i]) << i;
  EXPECT_EQ(second->getChannelData(0)[11025], 0.0f);
}

// Every extension a built-in reader offers in the file dialogs opens a file of that kind, as the media it is
// offered for: a movie container has pictures and sound, a sound-only one sound alone, a still is one frame.
// The tool makes them all in one run, with its default codecs for each extension.
TEST_F(MediaReaders, EveryOfferedExtensionOpensAsTheMediaItIsOfferedFor) {
  using Plugin::InputPlugin;
  struct Offered {
    std::string path;
    std::shared_ptr<InputPlugin> plugin;
    uint32_t media;
    int32_t frames;
  };
  std::vector<Offered> offered;
  std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=32x18:rate=25:duration=0.4",
                                   "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.4",
                                   "-f", "lavfi", "-i", "color=c=red:s=8x8"};
  for (const auto& plugin : service->getPluginList()) {
    if (plugin->name == L"AVI/AVI2 File Reader") continue;  // its files are the AVI tests'
    const bool stills = (plugin->flags & InputPlugin::kImage) != 0;
    for (const std::wstring& extension : plugin->getExtList()) {
      const std::string path = dir.file("offered." + System::wideToUtf8(extension));
      const uint32_t media = stills ? InputPlugin::kVideo : plugin->getExtMedia(extension);
      if (stills) {
        args.insert(args.end(), {"-map", "2:v", "-frames:v", "1"});
      } else if (media & InputPlugin::kVideo) {
        args.insert(args.end(), {"-map", "0:v", "-map", "1:a", "-pix_fmt", "yuv420p"});
      } else {
        args.insert(args.end(), {"-map", "1:a"});
      }
      args.push_back(path);
      offered.push_back({path, plugin, media, stills ? 1 : (media & InputPlugin::kVideo) ? 10 : 0});
    }
  }
  ASSERT_TRUE(kvtest::ffmpeg(args));
  for (const Offered& o : offered) {
    SCOPED_TRACE(o.path);
    std::shared_ptr<InputFile> file = get(o.path, (o.media & InputPlugin::kVideo) ? InputService::kVideo
                                                                                  : InputService::kAudio);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->plugin, o.plugin);
    EXPECT_EQ(file->flags, o.media);
    EXPECT_EQ(file->frameCount, o.frames);
  }
}

// H.264 with B-frames: any frame in any order is the tool's frame of that number; reading sound in between does
// not move the pictures' position (each medium has a reader of its own).
TEST_F(MediaReaders, MovieFramesInAnyOrderAreTheToolsFrames) {
  const std::string path = dir.file("clip.mp4");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30:duration=2", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-g", "15",
                              "-bf", "3", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", path}));
  std::shared_ptr<InputFile> file = get(path, InputService::kVideo);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->flags, 3u);
  EXPECT_EQ(get(path, InputService::kAudio), file);
  EXPECT_EQ(file->frameCount, 60);
  EXPECT_EQ(file->pixelFormat, 107);
  const std::vector<std::string> tool = kvtest::toolFrames(path, "yuyv422", 64, 36, 2);
  ASSERT_EQ(tool.size(), 60u);
  for (int n : {0, 1, 2, 40, 41, 13, 59, 14, 16}) {
    std::shared_ptr<Media::ImageBuffer> image = file->readVideo(n);
    ASSERT_TRUE(image) << n;
    EXPECT_LT(difference(*image, tool[static_cast<size_t>(n)]), 1.5) << "frame " << n;
    ASSERT_TRUE(file->readAudio(n % 2));
  }
}

// MPEG program streams (MPEG-2 video and MPEG sound, as DVD and camcorder .mpg files hold them) and transport
// streams (H.264 and AAC as broadcasts and camcorders store them, 192-byte packets in .m2ts, MPEG-2 as older
// broadcasts) have no index: a jump on a fresh file must still land on the picture that reading on gives, the
// last frame has its picture, and the sound's seconds are the tool's. Their sound starts its codec's delay (less
// than a frame) before the first picture; frame n is still the n-th picture, as the tool numbers them. Groups of
// 12 pictures with B-frames; the MPEG-2 groups are open (their first B-frames need the group before).
TEST_F(MediaReaders, MpegProgramAndTransportStreamsReadInEveryOrderAsTheToolDecodes) {
  const std::vector<std::string> source = {"-f", "lavfi", "-i", "testsrc2=size=128x96:rate=25:duration=2",
                                           "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2"};
  const std::vector<std::string> mpeg2 = {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"};
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-g", "12", "-bf", "2", "-pix_fmt", "yuv420p"};
  // At a low rate several pictures share a container packet, and only the first of them has a time of its own.
  const std::vector<std::string> packed = {"-c:v", "mpeg2video", "-b:v", "150k", "-g", "12", "-bf", "2"};
  // Interlaced, as DVD recorders and older camcorders write it: a group's key picture often starts inside a
  // container packet, behind the end of the picture before it.
  const std::vector<std::string> interlaced = {"-c:v", "mpeg2video", "-q:v", "2", "-flags", "+ildct+ilme",
                                               "-top", "1", "-g", "12", "-bf", "2"};
  struct Movie {
    std::string name;
    std::vector<std::string> video;
    std::string sound;
    std::string rate = "48000";  // 44.1 kHz frames last no whole number of the 90 kHz clock's ticks
  } movies[] = {
      {"camera.mpg", packed, "mp2"},
      {"recorder.mpg", interlaced, "mp2"},
      {"broadcast.ts", h264, "aac"},
      {"broadcast44.ts", h264, "aac", "44100"},
      {"old.ts", mpeg2, "mp2"},
      {"camcorder.m2ts", h264, "ac3"},
  };
  std::vector<std::string> args = source;
  for (const Movie& movie : movies) {
    args.insert(args.end(), movie.video.begin(), movie.video.end());
    args.insert(args.end(), {"-c:a", movie.sound, "-ac", "2", "-ar", movie.rate, dir.file(movie.name)});
  }
  ASSERT_TRUE(kvtest::ffmpeg(args));
  for (const Movie& movie : movies) {
    SCOPED_TRACE(movie.name);
    const std::string path = dir.file(movie.name);
    const std::vector<std::string> tool = kvtest::toolFrames(path, "yuyv422", 128, 96, 2);
    ASSERT_EQ(tool.size(), 50u);
    const std::vector<float> sound = kvtest::toolSamples(path);
    const std::shared_ptr<InputFile> file = fresh(path, InputService::kVideo);
    ASSERT_TRUE(file);
    // The pictures', or the sound's where its padding lasts to a frame's moment after them (AAC at 44.1 kHz).
    const int64_t soundFrames = static_cast<int64_t>(sound.size() / 2) * 25 / std::stoi(movie.rate);
    EXPECT_EQ(file->frameCount, std::max<int64_t>(50, soundFrames));
    expectToolsPicturesInEveryOrder(path, tool);
    expectToolsSamplesInEveryOrder(path, sound);
  }
}

// Recordings joined byte for byte into one transport stream (a camera's split recording, clips of one broadcast),
// their clocks starting again or stepping back or on. Each recording's pictures say which recording and picture they
// are (the luma of their top and bottom halves), and its sound is a quiet tone with a beep at its picture 25. The
// file follows the tool's one timeline: a jump found on either stream moves both from there on by one correction,
// and a step too small to be a jump (the pictures' 60 and 80 ms back) keeps its times. So every recording's beep
// lies as far from its picture as the first recording's does (within 2 ms), the pictures at the frame rate are the
// tool's, the sound is the tool's placed by those times (nothing left out but what one recording stores over
// another's sound), in every order and after a decoder release, and the length is theirs. The steps: 60 ms back,
// 80 ms (only the sound's, 107 ms, is a jump), the pictures 121 ms with the sound 84 ms (the first recording's sound
// ends before its pictures), 1 s and 10 s back, 5 s on (a gap, no jump), and MPEG-2 with MPEG sound 58 s on.
TEST_F(MediaReaders, JoinedRecordingsKeepEachRecordingsSoundWithItsPictures) {
  struct Recording {
    std::string offset;       // the muxer's -output_ts_offset; empty for its own start
    std::string sound = "2";  // seconds of sound (the pictures last 2 s)
  };
  struct Case {
    std::string name;
    std::vector<Recording> recordings;
    bool mpeg2 = false;
    // Frames where the second recording's first pictures lie under the first one's last: the first shows to its
    // end and the second from its first picture after that (its sound likewise), where the tool's frame shows the
    // picture it read last.
    std::vector<int> under = {};
  };
  const Recording plain;
  const std::vector<Case> cases = {
      {"two.ts", {plain, plain}},
      {"three.ts", {plain, plain, plain}},
      {"ten.ts", std::vector<Recording>(10, plain)},
      {"back60ms.ts", {plain, {"2.02"}}, false, {49}},
      {"back80ms.ts", {plain, {"2.00"}}, false, {48, 49}},
      {"back121ms.ts", {{"", "1.93"}, {"1.959"}}},
      {"back1s.ts", {plain, {"1.08"}}},
      {"back10s.ts", {{"8.08"}, plain}},
      {"on5s.ts", {plain, {"7.08"}}},
      {"on58s.ts", {plain, {"60"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    std::string joined;
    for (size_t r = 0; r < c.recordings.size(); ++r) {
      const Recording& recording = c.recordings[r];
      const std::string part = dir.file("part.ts");
      std::vector<std::string> args = {
          "-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=2", "-f", "lavfi", "-i",
          "aevalsrc='0.1*sin(2*PI*300*t)+if(between(t,1,1.02),0.6*sin(2*PI*1000*t),0)':s=48000:d=" + recording.sound,
          "-vf", "format=yuv420p,geq=lum='if(lt(Y,24),16+20*" + std::to_string(r) + ",16+4*N)':cb=128:cr=128", "-ac",
          "2"};
      const std::vector<std::string> codecs =
          c.mpeg2 ? std::vector<std::string>{"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2", "-c:a", "mp2"}
                  : std::vector<std::string>{"-c:v", "libx264", "-crf", "12", "-g", "12", "-bf", "2", "-c:a", "aac"};
      args.insert(args.end(), codecs.begin(), codecs.end());
      if (!recording.offset.empty()) args.insert(args.end(), {"-output_ts_offset", recording.offset});
      args.push_back(part);
      ASSERT_TRUE(kvtest::ffmpeg(args));
      joined += kvtest::readFile(part);
    }
    kvtest::writeFile(path, joined);
    const std::vector<std::string> frames = kvtest::toolFramesOfMovie(path, "yuyv422", 64, 48, 2, "25");
    const std::vector<float> sound = kvtest::toolSamplesOfMovie(path);
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(sound.empty());

    // Where each recording's beep begins against the start of its picture 25, read in order as the program reads
    // them. The pictures read with the decoder given back before each one are the same.
    const std::vector<Picture> shown = picturesInOrder(path, false);
    EXPECT_EQ(picturesInOrder(path, true), shown);
    std::vector<double> pictureAt(c.recordings.size(), -1);  // seconds
    for (const Picture& picture : shown) {
      if (picture.number == 25 && picture.recording >= 0 && picture.recording < static_cast<int>(pictureAt.size()) &&
          pictureAt[picture.recording] < 0)
        pictureAt[picture.recording] = picture.time / 1e7;
    }
    const std::vector<float> left = leftChannelInOrder(path);
    std::vector<double> beeps;  // seconds
    for (size_t i = 0, quietSince = 0; i < left.size(); ++i) {
      if (std::fabs(left[i]) <= 0.4f) continue;
      if (i - quietSince > 960) beeps.push_back(i / 48000.0);
      quietSince = i;
    }
    ASSERT_EQ(beeps.size(), c.recordings.size());
    for (size_t r = 0; r < beeps.size(); ++r) {
      ASSERT_GE(pictureAt[r], 0) << "recording " << r << " shows no picture 25";
      EXPECT_NEAR(beeps[r] - pictureAt[r], beeps[0] - pictureAt[0], 0.002) << "recording " << r;
    }

    // The length is the longer stream's: the tool's pictures at the frame rate or its sound.
    const std::shared_ptr<InputFile> file = fresh(path, InputService::kVideo);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->flags, 3u);
    const int64_t toolSamples = static_cast<int64_t>(sound.size() / 2);
    EXPECT_EQ(file->frameCount, std::max<int64_t>(static_cast<int64_t>(frames.size()), toolSamples * 25 / 48000));
    EXPECT_EQ(file->sampleCount, std::max<int64_t>(toolSamples, int64_t{file->frameCount} * 1920));
    std::vector<std::string> inOrder;  // Y of each frame
    int wrong = 0;
    for (int n = 0; n < file->frameCount; ++n) {
      const std::shared_ptr<Media::ImageBuffer> image = file->readVideo(n);
      ASSERT_TRUE(image) << n;
      inOrder.push_back(lumaOf(*image));
      const bool under = std::find(c.under.begin(), c.under.end(), n) != c.under.end();
      const size_t tool = std::min(static_cast<size_t>(n), frames.size() - 1);
      if (!under && difference(*image, frames[tool]) >= 1.5 && wrong++ == 0)
        ADD_FAILURE() << "first wrong: frame " << n << " is not the tool's";
    }
    expectLumaInEveryOrder(path, inOrder);
    expectToolsSamplesInEveryOrder(path, sound);
  }
}

// A transport stream is read through once in a session: its index outlives the file cache (a project of more clips
// than the cache holds comes back to it), and a 10-bit movie, whose reader is made again to convert its pictures,
// takes the index the first reader read.
TEST_F(MediaReaders, ATransportStreamIsReadThroughOncePerSession) {
  const std::string path = dir.file("deep.ts");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=128x96:rate=25:duration=2", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-pix_fmt",
                              "yuv420p10le", "-c:a", "aac", "-ac", "2", path}));
  // What one reading through takes.
  Platform::PacketIndexStore::forget();
  uint64_t read = Platform::PacketIndexStore::packetsRead();
  {
    Platform::AvSourceReader reader;
    ASSERT_EQ(reader.open(path, true), Platform::kHResultOk);
  }
  const uint64_t once = Platform::PacketIndexStore::packetsRead() - read;
  ASSERT_GT(once, 50u);

  Platform::PacketIndexStore::forget();
  read = Platform::PacketIndexStore::packetsRead();
  const std::shared_ptr<InputFile> file = fresh(path, InputService::kVideo);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->flags, 3u);
  EXPECT_EQ(Platform::PacketIndexStore::packetsRead() - read, once);
  ASSERT_TRUE(file->readVideo(49));
  service->clearFileCache();
  ASSERT_TRUE(fresh(path, InputService::kVideo));
  EXPECT_EQ(Platform::PacketIndexStore::packetsRead() - read, once);
}

// Recordings whose file stores no length, as recorders write them: WebM and Matroska written to a pipe (a browser's
// recorder, any recorder that streams its output: neither a duration nor cues), that Matroska cut off in the middle
// of a cluster (a crash, a full disk, a pulled cable: what it holds whole plays), and Opus sound alone in WebM. Each
// plays as the movie it is: as many frames as the tool decodes pictures (within one), sound that is the tool's to the
// sample in every order (jumps in a file without cues among them), as long as the tool's alone and as the longer of
// it and the pictures in a movie; and every frame in every order the picture that the same recording with its length
// stored (the file copied by the tool to a file) shows in order, with as many frames. A file is read through once in
// a session: the readers of a file opened again after the file cache let it go take what the first reading learned.
TEST_F(MediaReaders, ARecordingWhoseFileStoresNoLengthPlaysAsTheMovieItIs) {
  const std::vector<std::string> source = {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=4",
                                           "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4"};
  const std::vector<std::string> vp8 = {"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8",
                                        "-b:v", "300k", "-g", "12", "-c:a", "libopus"};
  const std::vector<std::string> vp9 = {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                                        "-b:v", "300k", "-g", "12", "-c:a", "libopus"};
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-g", "12", "-bf", "2", "-pix_fmt", "yuv420p",
                                         "-c:a", "aac"};
  struct Case {
    std::string name;
    std::string format;
    std::vector<std::string> codecs;
    double kept = 1.0;  // the part of the bytes the file keeps
  } cases[] = {
      {"browser.webm", "webm", vp8},
      {"browser9.webm", "webm", vp9},
      {"camera.mkv", "matroska", h264},
      {"crashed.mkv", "matroska", h264, 0.7},
      {"voice.webm", "webm", {"-vn", "-c:a", "libopus"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    std::vector<std::string> args = source;
    args.insert(args.end(), c.codecs.begin(), c.codecs.end());
    args.insert(args.end(), {"-ac", "2"});
    ASSERT_TRUE(kvtest::ffmpegThroughPipe(args, c.format, path));
    if (c.kept < 1) {
      const std::string bytes = kvtest::readFile(path);
      kvtest::writeFile(path, bytes.substr(0, static_cast<size_t>(static_cast<double>(bytes.size()) * c.kept)));
    }
    const std::vector<float> sound = kvtest::toolSamples(path);
    ASSERT_FALSE(sound.empty());
    const int64_t toolSamples = static_cast<int64_t>(sound.size() / 2);
    const bool pictures = c.codecs.front() != "-vn";
    const int32_t kind = pictures ? InputService::kVideo : InputService::kAudio;

    Platform::DemuxerIndexStore::forget();
    const uint64_t read = Platform::DemuxerIndexStore::packetsRead();
    const std::shared_ptr<InputFile> file = fresh(path, kind);
    ASSERT_TRUE(file);
    const uint64_t once = Platform::DemuxerIndexStore::packetsRead() - read;
    EXPECT_GT(once, 0u);
    ASSERT_TRUE(fresh(path, kind));
    EXPECT_EQ(Platform::DemuxerIndexStore::packetsRead() - read, once);
    expectToolsSamplesInEveryOrder(path, sound);
    if (!pictures) {
      EXPECT_EQ(file->flags, 2u);
      EXPECT_EQ(file->sampleCount, toolSamples);
      continue;
    }
    ASSERT_EQ(file->flags, 3u);
    const size_t toolPictures = kvtest::toolFrames(path, "yuyv422", 64, 48, 2).size();
    ASSERT_GT(toolPictures, 50u);
    EXPECT_NEAR(file->frameCount, static_cast<int>(toolPictures), 1);
    EXPECT_GE(file->sampleCount, toolSamples);
    EXPECT_LE(file->sampleCount, std::max<int64_t>(toolSamples, int64_t{file->frameCount + 1} * 1920));

    const std::string stored = dir.file("stored" + c.name.substr(c.name.rfind('.')));
    ASSERT_TRUE(kvtest::ffmpeg({"-i", path, "-c", "copy", stored}));
    const std::shared_ptr<InputFile> twin = fresh(stored, InputService::kVideo);
    ASSERT_TRUE(twin);
    EXPECT_EQ(file->frameCount, twin->frameCount);
    std::vector<std::string> shown;
    for (int n = 0; n < twin->frameCount; ++n) {
      const std::shared_ptr<Media::ImageBuffer> image = twin->readVideo(n);
      ASSERT_TRUE(image) << n;
      shown.push_back(lumaOf(*image));
    }
    expectLumaInEveryOrder(path, shown);
  }
}

// A broadcast capture of a whole multiplex: a radio program first and a television program on a clock 100 s later,
// so that the first audio stream is the radio's. The movie is the first video with the sound of its own program,
// 2 s long from their own start, in every order as the tool decodes those two streams. A television program without
// sound makes a movie without sound, as long as its pictures: the radio's sound is another program's.
TEST_F(MediaReaders, ATransportStreamOfTwoProgramsIsTheFirstVideosProgram) {
  for (const bool tvSound : {true, false}) {
    SCOPED_TRACE(tvSound ? "the television program has sound" : "the television program has no sound");
    const std::string path = dir.file(tvSound ? "multiplex.ts" : "silent.ts");
    std::vector<std::string> args = {"-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=2",
                                     "-itsoffset", "100", "-f", "lavfi", "-i",
                                     "testsrc2=size=128x96:rate=25:duration=2", "-itsoffset", "100", "-f", "lavfi",
                                     "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-map", "0:a", "-map",
                                     "1:v"};
    if (tvSound) args.insert(args.end(), {"-map", "2:a"});
    args.insert(args.end(), {"-c:v", "libx264", "-g", "12", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac",
                             "2", "-program", "title=Radio:st=0", "-program",
                             tvSound ? "title=TV:st=1:st=2" : "title=TV:st=1", path});
    ASSERT_TRUE(kvtest::ffmpeg(args));
    const std::vector<std::string> tool = kvtest::toolFrames(path, "yuyv422", 128, 96, 2);
    ASSERT_EQ(tool.size(), 50u);

    const std::shared_ptr<InputFile> file = fresh(path, InputService::kVideo);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->frameCount, 50);
    expectToolsPicturesInEveryOrder(path, tool);
    if (!tvSound) {
      EXPECT_EQ(file->flags, 1u);  // pictures alone
      EXPECT_EQ(file->sampleCount, 0);
      const std::shared_ptr<InputFile> sound = fresh(path, InputService::kAudio);
      EXPECT_TRUE(!sound || !(sound->flags & 2u));
      continue;
    }
    ASSERT_EQ(file->flags, 3u);
    const std::vector<float> sound = kvtest::toolSamples(path, 2, "", "0:2");  // the television program's
    ASSERT_FALSE(sound.empty());
    EXPECT_EQ(file->sampleCount, static_cast<int64_t>(sound.size() / 2));
    expectToolsSamplesInEveryOrder(path, sound);
  }
}

// An Ogg file of several sound streams one after another (a chain, as a radio stream saved to a file is; made here by
// joining files byte for byte) plays every stream in order, for the length of all of them, in every order a user reads
// it through the media-file reader: each stream as the tool decodes the file of that stream alone, and one of another
// sample rate or channel count as the tool converts it to the first one's (the stream after it starting where that
// ends). The container claims the last stream's length alone. Each stream is a tone of its own. Bytes that are no
// Ogg pages between two streams (a damaged stretch of a recording) are passed over. Where the tool decodes the joined
// file as the streams one after another (FLAC), that decode is the same; of Vorbis and Opus it keeps its decoder's
// warm-up at each join, which its decode of the stream alone leaves out.
TEST_F(MediaReaders, AChainedOggFilePlaysEveryStreamInOrder) {
  struct Stream {
    std::string codec;
    int rate;
    int channels;
    std::string seconds;
  };
  struct Case {
    std::string name;
    std::vector<Stream> streams;
    bool sameAsTheJoinedDecode = false;
    std::string between = {};  // bytes between the streams
  } cases[] = {
      {"two.ogg", {{"libvorbis", 44100, 2, "3"}, {"libvorbis", 44100, 2, "2"}}},
      {"three.ogg", {{"libvorbis", 44100, 2, "2"}, {"libvorbis", 44100, 2, "2.5"}, {"libvorbis", 44100, 2, "2"}}},
      {"rates.ogg", {{"libvorbis", 44100, 2, "2"}, {"libvorbis", 48000, 2, "2.5"}, {"libvorbis", 44100, 2, "2"}}},
      {"mono.ogg", {{"libvorbis", 44100, 1, "2"}, {"libvorbis", 44100, 2, "2"}}},
      {"opus.ogg", {{"libopus", 48000, 2, "2"}, {"libopus", 48000, 2, "1.5"}}},
      {"flac.ogg", {{"flac", 44100, 2, "2"}, {"flac", 44100, 2, "1.5"}}, true},
      {"damaged.ogg", {{"libvorbis", 44100, 2, "2"}, {"libvorbis", 44100, 2, "2"}}, false,
       std::string(3000, '\x5a') + "OggS" + std::string(500, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    const int rate = c.streams.front().rate;
    const int channels = c.streams.front().channels;
    std::string joined;
    std::vector<float> expected;
    for (size_t k = 0; k < c.streams.size(); ++k) {
      const Stream& s = c.streams[k];
      const std::string part = dir.file("part.ogg");
      const std::string tone = "0.4*sin(2*PI*(" + std::to_string(300 + 250 * k) + "+40*t)*t)";
      const std::string right = "0.3*sin(2*PI*" + std::to_string(500 + 250 * k) + "*t)";
      ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i",
                                  "aevalsrc=" + tone + (s.channels == 2 ? "|" + right : "") +
                                      ":s=" + std::to_string(s.rate) + ":d=" + s.seconds,
                                  "-c:a", s.codec, part}));
      joined += (k > 0 ? c.between : "") + kvtest::readFile(part);
      const std::vector<float> decoded =
          kvtest::toolSamples(part, channels, s.rate != rate ? "aresample=" + std::to_string(rate) : "");
      ASSERT_FALSE(decoded.empty());
      expected.insert(expected.end(), decoded.begin(), decoded.end());
    }
    kvtest::writeFile(path, joined);
    if (c.sameAsTheJoinedDecode) {
      EXPECT_EQ(kvtest::toolSamples(path, channels), expected);
    }
    const int64_t samples = static_cast<int64_t>(expected.size()) / channels;

    const std::shared_ptr<InputFile> file = fresh(path, InputService::kAudio);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->samplesPerSecond, rate);
    EXPECT_EQ(file->channels, channels);
    EXPECT_EQ(file->sampleCount, samples);
    expectSecondsInEveryOrder(path, InputService::kAudio, static_cast<int>((samples + rate - 1) / rate) + 1, expected,
                              0.0f, channels);
  }
}

// A radio stream saved to a file across a reconnect: the first recording broke off in the middle of a page (at 60 % of
// its pages, at 60 % of its bytes, or 1,000 bytes before its end) and the next one was written whole after it. A page's
// length is not trusted past its end: the next link's first pages are found where they begin, and every whole
// stream plays, in every order, at its place, as the tool decodes each part alone (what the cut page held is lost
// for the tool too). A first group with a Skeleton stream beside its Vorbis, as some web tools write it, is a chain
// too; the Skeleton's header carries a whole page that begins a Vorbis stream (a capture pattern inside a page's
// bytes, with a right CRC), which starts no link.
TEST_F(MediaReaders, AChainWithACutPageOrASkeletonPlaysEveryWholeStream) {
  const auto tone = [&](int k, const std::string& seconds) {
    const std::string part = dir.file("tone" + std::to_string(k) + ".ogg");
    EXPECT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i",
                                "aevalsrc=0.4*sin(2*PI*(" + std::to_string(300 + 250 * k) + "+40*t)*t)|0.3*sin(2*PI*" +
                                    std::to_string(500 + 250 * k) + "*t):s=44100:d=" + seconds,
                                "-c:a", "libvorbis", part}));
    return kvtest::readFile(part);
  };
  const std::string next = tone(1, "3");
  const auto midPage = [](const std::string& whole) {
    const std::vector<std::string> pages = kvtest::oggPages(whole);
    size_t at = 0;
    for (size_t i = 0; i < pages.size() * 6 / 10; ++i) at += pages[i].size();
    return whole.substr(0, at + pages[pages.size() * 6 / 10].size() / 2);
  };
  // Skeleton 3.0 before the Vorbis stream: its head page first, a bone for the Vorbis stream after every stream's
  // first page, its last page after the header pages, before any sound.
  const auto withSkeleton = [&next](const std::string& whole) {
    const std::vector<std::string> pages = kvtest::oggPages(whole);
    const auto le = [](uint64_t value, int bytes) {
      std::string out;
      for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
      return out;
    };
    const std::string vorbisSerial = pages[0].substr(14, 4);
    const std::string head = std::string("fishead\0", 8) + le(3, 2) + le(0, 2) + le(0, 8) + le(1000, 8) + le(0, 8) +
                             le(1000, 8) + std::string(20, '\0');
    const std::string bone = std::string("fisbone\0", 8) + le(44, 4) + vorbisSerial + le(3, 4) + le(44100, 8) +
                             le(1, 8) + le(0, 8) + le(2, 4) + std::string(4, '\0') +
                             "Content-Type: audio/vorbis\r\nX-Copy: " + kvtest::oggPages(next)[0] + "\r\n";
    constexpr uint32_t kSkeleton = 0x5e1e7011;
    std::string joined = kvtest::oggPage(kSkeleton, 0x02, 0, 0, head) + pages[0] +
                         kvtest::oggPage(kSkeleton, 0x00, 0, 1, bone) + pages[1] +
                         kvtest::oggPage(kSkeleton, 0x04, 0, 2, "");
    for (size_t i = 2; i < pages.size(); ++i) joined += pages[i];
    return joined;
  };
  struct Case {
    std::string name;
    std::string first;
  } cases[] = {{"mid-page.ogg", midPage(tone(0, "3"))},
               {"bytes.ogg", [&] { const std::string t = tone(0, "4"); return t.substr(0, t.size() * 6 / 10); }()},
               {"end.ogg", [&] { const std::string t = tone(0, "4"); return t.substr(0, t.size() - 1000); }()},
               {"skeleton.ogg", withSkeleton(tone(0, "3"))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = dir.file("first.ogg");
    kvtest::writeFile(first, c.first);
    std::vector<float> expected = kvtest::toolSamples(first);
    const std::vector<float> second = kvtest::toolSamples(dir.file("tone1.ogg"));
    ASSERT_GT(expected.size(), 2u * 44100 / 2);
    ASSERT_FALSE(second.empty());
    expected.insert(expected.end(), second.begin(), second.end());
    const std::string path = dir.file(c.name);
    kvtest::writeFile(path, c.first + next);
    const int64_t samples = static_cast<int64_t>(expected.size() / 2);

    const std::shared_ptr<InputFile> file = fresh(path, InputService::kAudio);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->sampleCount, samples);
    expectSecondsInEveryOrder(path, InputService::kAudio, static_cast<int>((samples + 44099) / 44100) + 1, expected,
                              0.0f);
  }
}

// A Vorbis sound short enough to fit in one page of an Ogg file (a sound effect; the parts of a chain of short
// links; the sound of a short movie) starts at once, as the codec's reference decoder gives it: its first decoded
// sample is the sound's first, and it lasts to the last page's granule position, in every order a user reads it and
// on every read of a reader kept open. A chain of ten such links of a second plays them one after another without a
// gap at the joins. The tool's demuxer cannot time such a stream and its own decode lacks the last 128 samples; the
// reference decoder's 16-bit samples are a step (1 / 32768) from the reader's at most. The movie's sound is compared
// with the reference decoder's decode of its Vorbis pages alone.
TEST_F(MediaReaders, AShortOggVorbisSoundStartsAtOnceAndPlaysWhole) {
  struct Case {
    std::string name;
    int rate;
    int links;
    bool movie = false;
  } cases[] = {{"short44.ogg", 44100, 1},
               {"short48.ogg", 48000, 1},
               {"ten.ogg", 48000, 10},
               {"movie.ogg", 44100, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    std::string joined;
    std::vector<float> expected;
    for (int k = 0; k < c.links; ++k) {
      const std::string part = dir.file("part.ogg");
      std::vector<std::string> args = {"-f", "lavfi", "-i",
                                       "aevalsrc=0.4*sin(2*PI*(" + std::to_string(300 + 40 * k) +
                                           "+40*t)*t)|0.3*sin(2*PI*" + std::to_string(500 + 40 * k) +
                                           "*t):s=" + std::to_string(c.rate) + ":d=1"};
      if (c.movie) args.insert(args.end(), {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=1", "-c:v",
                                            "libtheora"});
      args.insert(args.end(), {"-c:a", "libvorbis", part});
      ASSERT_TRUE(kvtest::ffmpeg(args));
      const std::string made = kvtest::readFile(part);
      joined += made;
      // The Vorbis stream's pages alone (the serial of the page that begins it): its sound on one page.
      std::string serial, vorbis;
      for (const std::string& page : kvtest::oggPages(made)) {
        if (page.compare(27 + static_cast<uint8_t>(page[26]), 7, "\x01vorbis") == 0) serial = page.substr(14, 4);
        if (!serial.empty() && page.compare(14, 4, serial) == 0) vorbis += page;
      }
      ASSERT_EQ(kvtest::oggPages(vorbis).size(), 3u);
      kvtest::writeFile(dir.file("vorbis.ogg"), vorbis);
      const std::vector<float> reference = kvtest::referenceVorbisSamples(dir.file("vorbis.ogg"));
      ASSERT_EQ(reference.size(), 2u * c.rate);
      expected.insert(expected.end(), reference.begin(), reference.end());
    }
    kvtest::writeFile(path, joined);
    const int64_t samples = static_cast<int64_t>(expected.size() / 2);

    const std::shared_ptr<InputFile> file = fresh(path, InputService::kAudio);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->samplesPerSecond, c.rate);
    EXPECT_EQ(file->sampleCount, samples);
    expectSecondsInEveryOrder(path, InputService::kAudio, c.links + 1, expected, 1.01f / 32768);
  }
}

// Surround sound reads as stereo, in every order a user reads it: each second is the tool's decode of all the
// channels mixed by the WAVE places of the channels (the fronts to their side, the centre to both and the
// surrounds, back or side, to their side 3 dB down, the low-frequency channel left out, scaled by 1 / (1 + 2 x
// 3 dB down) to stay within full level). AC-3's 5.0 has no low-frequency channel: its side channels are the fourth
// and fifth. The mix rounds a little differently from the test's; besides, the AC-3 decoder fills the mantissas
// the encoder left out with noise from a generator that a seek does not take back to where the tool's has it (a
// few ten-thousandths off), and the AAC files do without noise substitution, whose noise comes likewise.
TEST_F(MediaReaders, SurroundSoundIsMixedToStereoByTheChannelsPlaces) {
  const float k = std::sqrt(0.5f);
  struct Case {
    const char* name;
    std::vector<std::string> codec;
    const char* layout;
    int channels;
    int leftSurround;  // the channel of the left surround (the right one follows it)
    float tolerance;
  } cases[] = {{"aac51.mp4", {"aac", "-aac_pns", "0"}, "5.1", 6, 4, 1e-6f},
               {"aac51.mkv", {"aac", "-aac_pns", "0"}, "5.1", 6, 4, 1e-6f},
               {"ac3-51.mkv", {"ac3"}, "5.1", 6, 4, 2e-3f},
               {"ac3-50.mp4", {"ac3"}, "5.0", 5, 3, 2e-3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A tone of its own in every channel.
    std::string tones;
    for (int channel = 0; channel < c.channels; ++channel)
      tones += (channel ? "|" : "") + std::string("0.3*sin(2*PI*") + std::to_string(300 + 200 * channel) + "*t)";
    const std::string path = dir.file(c.name);
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "aevalsrc=" + tones + ":c=" + c.layout + ":s=48000:d=2.2", "-c:a"};
    args.insert(args.end(), c.codec.begin(), c.codec.end());
    args.push_back(path);
    ASSERT_TRUE(kvtest::ffmpeg(args));
    const std::vector<float> tool = kvtest::toolSamples(path, c.channels);
    const size_t samples = tool.size() / static_cast<size_t>(c.channels);
    std::vector<float> mixed(2 * samples);
    for (size_t i = 0; i < samples; ++i) {
      const float* channel = &tool[i * static_cast<size_t>(c.channels)];
      mixed[2 * i] = (channel[0] + k * channel[2] + k * channel[c.leftSurround]) / (1 + 2 * k);
      mixed[2 * i + 1] = (channel[1] + k * channel[2] + k * channel[c.leftSurround + 1]) / (1 + 2 * k);
    }

    std::shared_ptr<InputFile> file = get(path, InputService::kAudio);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->channels, c.channels);
    EXPECT_EQ(file->sampleCount, static_cast<int64_t>(samples));
    ASSERT_EQ(file->samplesPerSecond, 48000);
    // Every second and the one after the end.
    expectSecondsInEveryOrder(path, InputService::kAudio, static_cast<int>((samples + 47999) / 48000) + 1, mixed,
                              c.tolerance);
  }
}

// Movies with sound, a tone and white pictures from the first second on: the sound reads as the tool decodes it
// and the pictures as the tool shows them at the frames' times, in every order a user reads them, so the two stay
// together as the tool plays them. MP4 keeps AAC's priming before zero, MP3 in Matroska keeps its encoder delay
// (the tool plays it, from before the first picture). WebM stores Opus from before zero (its pre-skip); the
// tool's WebM has its pictures start 7 ms after the sound, between the frames' times, where the tool's pictures
// at a frame rate are the nearest ones: there only the sound is compared. A recording whose sound stops for 0.3 s
// at 1.2 s (its stored times jump there) is the tool's decode placed by those times, the hole silent: the tone
// after the hole stays where the stored times put it among the pictures.
TEST_F(MediaReaders, SoundStaysWithThePictures) {
  struct Case {
    const char* name;
    std::vector<std::string> codecs;
    bool pictures;
    bool hole = false;
  } cases[] = {{"clip.webm", {"libvpx", "-c:a", "libopus"}, false},
               {"clip.mp4", {"libx264", "-c:a", "aac", "-aac_pns", "0"}, true},
               {"clip.mkv", {"libx264", "-c:a", "libmp3lame"}, true},
               {"hole.mp4", {"libx264", "-c:a", "aac", "-aac_pns", "0"}, true, true},
               {"hole.mkv", {"libx264", "-c:a", "libmp3lame"}, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    std::vector<std::string> args = {
        "-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=2", "-f", "lavfi", "-i",
        "aevalsrc='if(gte(t,1),0.5*sin(2*PI*(700+200*t)*t),0)':s=48000:d=2", "-vf",
        "format=yuv420p,geq=lum='if(gte(T,1),220,16)+N':cb=128:cr=128", "-ac", "2", "-c:v"};
    args.insert(args.end(), c.codecs.begin(), c.codecs.end());
    if (c.hole) args.insert(args.end(), {"-af", "asetpts='if(gte(T,1.2),PTS+0.3/TB,PTS)'"});
    args.push_back(path);
    ASSERT_TRUE(kvtest::ffmpeg(args));
    const std::vector<std::string> frames = kvtest::toolFrames(path, "yuyv422", 64, 48, 2, true);
    ASSERT_GE(frames.size(), 50u);
    const std::vector<float> sound = kvtest::toolSamples(path, 2, c.hole ? "aresample=async=1" : "");
    ASSERT_GE(sound.size(), 2u * 96000);

    std::shared_ptr<InputFile> file = get(path, InputService::kVideo);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->flags, 3u);
    // The movie lasts as long as its longer stream: 2.3 s of sound with the hole.
    ASSERT_EQ(file->frameCount, std::max(50, static_cast<int>(sound.size() / 2 * 25 / 48000)));
    ASSERT_EQ(file->samplesPerSecond, 48000);
    readInEveryOrder(path, InputService::kVideo, 3, [&](InputFile& opened, int second, bool first) {
      const std::shared_ptr<Media::AudioBlockBuffer> block = opened.readAudio(second);
      std::string wrong = block ? firstWrongSample(*block, sound, second, 48000, 0.0f) : "no block";
      for (int frame : {25 * second - 1, 25 * second}) {
        if (!wrong.empty() || !c.pictures || frame < 0 || frame >= 50) continue;
        const std::shared_ptr<Media::ImageBuffer> image = opened.readVideo(frame);
        if (!image || difference(*image, frames[static_cast<size_t>(frame)]) >= 1.5)
          wrong = "frame " + std::to_string(frame) + " is not the tool's";
      }
      if (!wrong.empty() && first) ADD_FAILURE() << "first wrong: second " << second << ": " << wrong;
      return wrong.empty();
    });
  }
}

// A movie whose sound's stored times wobble up to 4 ms either way around a steady count, as a browser's or a webcam's
// WebM stores them (the same movie copied with the tool's bit-stream filter setting the sound's times): a white
// picture and a beep at every second. Read in order through the media-file reader, each beep lies as far from its
// flash as in the movie without the wobble, within 2 ms: the sound counts on through the wobble instead of breaking
// at each wobbled frame.
TEST_F(MediaReaders, AMovieWhoseSoundTimesWobbleKeepsEachBeepAtItsFlash) {
  const std::string steady = dir.file("steady.webm");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=4.5", "-f", "lavfi", "-i",
                              "aevalsrc='0.1*sin(2*PI*300*t)+if(lt(mod(t,1),0.02)*gte(t,1),0.6*sin(2*PI*1000*t),0)'"
                              ":s=48000:d=4.5",
                              "-vf", "format=yuv420p,geq=lum='if(eq(mod(N,25),0)*gte(N,25),235,16)':cb=128:cr=128",
                              "-ac", "2", "-c:v", "libvpx", "-c:a", "libopus", steady}));
  const std::string wobbly = dir.file("wobbly.webm");
  ASSERT_TRUE(kvtest::ffmpeg({"-i", steady, "-c", "copy", "-bsf:a", "setts=ts='TS+round(4*sin(N*N))'", wobbly}));
  // Seconds from the start of each flash and each beep, read in order.
  const auto flashesAndBeeps = [&](const std::string& path) {
    std::vector<double> flashes, beeps;
    const std::shared_ptr<InputFile> file = fresh(path, InputService::kVideo);
    EXPECT_TRUE(file && file->flags == 3u);
    if (!file || file->flags != 3u) return std::pair{flashes, beeps};
    for (int n = 0; n < file->frameCount; ++n) {
      const std::shared_ptr<Media::ImageBuffer> image = file->readVideo(n);
      if (image && image->row(24)[64] > 128) flashes.push_back(n * double(file->scale) / file->rate);
    }
    int64_t quietSince = 0;
    for (int second = 0; second * int64_t{48000} < file->sampleCount; ++second) {
      const std::shared_ptr<Media::AudioBlockBuffer> block = file->readAudio(second);
      for (int32_t i = 0; block && i < block->samples; ++i) {
        const int64_t at = int64_t{second} * 48000 + i;
        if (std::fabs(block->getChannelData(0)[i]) <= 0.4f) continue;
        if (at - quietSince > 4800) beeps.push_back(at / 48000.0);
        quietSince = at;
      }
    }
    return std::pair{flashes, beeps};
  };
  const auto [steadyFlashes, steadyBeeps] = flashesAndBeeps(steady);
  const auto [flashes, beeps] = flashesAndBeeps(wobbly);
  ASSERT_EQ(steadyFlashes.size(), 4u);
  ASSERT_EQ(steadyBeeps.size(), 4u);
  ASSERT_EQ(flashes, steadyFlashes);
  ASSERT_EQ(beeps.size(), 4u);
  for (size_t k = 0; k < beeps.size(); ++k) {
    EXPECT_NEAR(beeps[k] - flashes[k], steadyBeeps[k] - steadyFlashes[k], 0.002) << "beep " << k + 1;
  }
}

// Damaged and cut files: an error in the log and no media, never a crash or a wait without end.
TEST_F(MediaReaders, DamagedMoviesAndSoundsGiveErrorsNotCrashes) {
  kvtest::LogCapture log;
  const std::string mp4 = dir.file("whole.mp4");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30:duration=1", "-c:v", "libx264",
                              "-pix_fmt", "yuv420p", mp4}));
  const std::string mkv = dir.file("whole.mkv");
  ASSERT_TRUE(kvtest::ffmpeg({"-i", mp4, "-c", "copy", mkv}));
  for (const auto& plugin : service->getPluginList())
    if (plugin->name == L"Media Foundation file reader") plugin->setExtList(L"mp4,mkv,wav");
  service->updateExtTypeList();

  const std::string bytes = kvtest::readFile(mp4);
  auto variant = [&](const std::string& name, const std::string& content) {
    const std::string path = dir.file(name);
    kvtest::writeFile(path, content);
    return path;
  };
  // Cut before the index (moov at the end): nothing opens.
  EXPECT_FALSE(get(variant("cut.mp4", bytes.substr(0, bytes.size() / 2)), InputService::kVideo));
  // Damaged in the middle: whatever opens reads its frames or fails them, without crashing.
  std::string noisy = bytes;
  for (size_t at = noisy.size() / 3; at < noisy.size() / 3 + 2000 && at < noisy.size(); at += 7) noisy[at] ^= 0x5A;
  if (std::shared_ptr<InputFile> file = get(variant("noisy.mp4", noisy), InputService::kVideo)) {
    for (int n = 0; n < file->frameCount; n += 3) {
      try {
        file->readVideo(n);
      } catch (const std::exception&) {
      }
    }
  }
  const std::string mkvBytes = kvtest::readFile(mkv);
  if (std::shared_ptr<InputFile> file = get(variant("cut.mkv", mkvBytes.substr(0, mkvBytes.size() / 2)),
                                            InputService::kVideo)) {
    try {
      file->readVideo(file->frameCount - 1);
    } catch (const std::exception&) {
    }
  }
  EXPECT_FALSE(get(variant("text.mkv", "plain text, no matroska"), InputService::kVideo));
  // A WAVE file whose block align disagrees with its format.
  std::vector<int16_t> samples(2000, 1000);
  const std::string wav = dir.file("wrong.wav");
  kvtest::writePcm16Wav(wav, 8000, 2, samples);
  std::string wrong = kvtest::readFile(wav);
  wrong[32] = 3;  // block align 3 for 16-bit stereo
  if (std::shared_ptr<InputFile> file = get(variant("wrong-align.wav", wrong), InputService::kAudio)) {
    try {
      file->readAudio(0);
    } catch (const std::exception&) {
    }
  }
  bool errors = false;
  for (const auto& record : log.records()) errors |= record.level == "ERROR";
  EXPECT_TRUE(errors);
}

}  // namespace
