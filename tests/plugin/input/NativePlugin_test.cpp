#include "plugin/input/ExternalInputPlugin.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "media/audio/AudioBlockBuffer.h"
#include "media/gpu/ImageBuffer.h"
#include "plugin/input/InputService.h"
#include "support/BlockingThread.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"
#include "system/FileName.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace {

using Plugin::ExternalInputPlugin;
using Plugin::InputFile;

bool logged(const kvtest::LogCapture& log, const std::string& text) {
  for (const auto& record : log.records())
    if (record.text.find(text) != std::string::npos) return true;
  return false;
}

// The tests' plug-in (tests/programs/TestInputPlugin.cpp) loaded from %Plugin%.
class NativePlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kvtest::installTestInputPlugin());
    plugin = std::make_shared<ExternalInputPlugin>(System::FileName::getExpandedPath(L"%Plugin%/test.kvi2"));
  }

  // Opens a made-up file described by its text.
  std::shared_ptr<InputFile> open(const std::string& description) {
    const std::string path = dir.file("file" + std::to_string(++count) + ".kvt");
    kvtest::writeFile(path, description);
    return plugin->open(System::utf8ToWide(path));
  }

  kvtest::TempDir dir;
  int count = 0;
  std::shared_ptr<ExternalInputPlugin> plugin;
};

TEST_F(NativePlugin, TheTableAndTextsAreCopiedAtLoad) {
  EXPECT_EQ(plugin->name, L"Test Input Plugin");
  EXPECT_EQ(plugin->information, L"made up media for the tests");
  EXPECT_EQ(plugin->filter, std::wstring(L"TestFile (*.kvt)\0*.kvt\0\0", 24));
  EXPECT_EQ(plugin->getExtList(), std::vector<std::wstring>{L"kvt"});
  // No settings dialog: flag 4 clear, and asking for it does nothing.
  EXPECT_EQ(plugin->flags, 3u);
  plugin->showSetting(nullptr);
  EXPECT_THROW(ExternalInputPlugin(System::utf8ToWide(dir.file("missing.kvi2"))), std::exception);
}

TEST_F(NativePlugin, FrameFormatsAndSoundFormatsDecideWhatOpens) {
  struct Case {
    const char* description;
    bool opens;
    int32_t format;
    uint32_t flags;
  } cases[] = {
      {"video=rgb32\n", true, 87, 1},
      {"video=rgb24\n", true, 88, 1},
      {"video=yuy2\n", true, 107, 1},
      {"video=pa64\n", true, 11, 1},
      {"video=hf64\n", true, 10, 1},
      {"video=yc48\n", true, 13, 1},
      {"video=rgb16\n", false, 0, 0},
      {"video=rgb32\naudio=adpcm\n", false, 0, 0},  // a sound neither PCM nor float fails the whole file
      // Integer PCM of 8 to 32 bits and float of 32 or 64 bits in any number of channels are read.
      {"video=rgb32\naudio=pcm8\n", true, 87, 3},
      {"video=rgb32\naudio=pcm24\nchannels=6\n", true, 87, 3},
      {"video=rgb32\naudio=float64\nchannels=1\n", true, 87, 3},
      {"video=rgb32\nwidth=20000\n", false, 0, 0},
      // A second of sound is one block: the rate sizes it, so rates past the served bound are not read.
      {"video=rgb32\naudio=float\nsamplerate=768000\n", true, 87, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    std::shared_ptr<InputFile> file = open(c.description);
    EXPECT_EQ(file != nullptr, c.opens);
    if (file) {
      EXPECT_EQ(file->pixelFormat, c.format);
      EXPECT_EQ(file->flags, c.flags);
    }
  }
  // Pixels: bottom-up rows turned the right way up; frame n is blue n, green x, red y.
  std::shared_ptr<InputFile> file = open("video=rgb24\nwidth=6\nheight=3\nframes=4\nrate=24000\nscale=1001\n");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->frameCount, 4);
  EXPECT_EQ(file->rate, 24000u);
  EXPECT_EQ(file->scale, 1001u);
  std::shared_ptr<Media::ImageBuffer> image = file->readVideo(2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->format, 88);
  EXPECT_EQ(image->row(0)[0], 2);
  EXPECT_EQ(image->row(2)[5 * 4 + 1], 5);
  EXPECT_EQ(image->row(2)[5 * 4 + 2], 2);
}

TEST_F(NativePlugin, SoundBlocksAreOneSecondAndSilentPastTheEnd) {
  for (const char* format : {"float", "pcm16"}) {
    SCOPED_TRACE(format);
    std::shared_ptr<InputFile> file =
        open(std::string("video=none\naudio=") + format + "\nsamplerate=1000\nsamples=1500\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->flags, 2u);
    EXPECT_EQ(file->sampleCount, 1500);
    std::shared_ptr<Media::AudioBlockBuffer> block = file->readAudio(1);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->samples, 1000);
    const float tolerance = std::string(format) == "float" ? 0.0f : 2.0f / 32768;  // the plug-in truncates
    EXPECT_NEAR(block->getChannelData(0)[0], 0.0f, tolerance);
    EXPECT_NEAR(block->getChannelData(0)[499], 0.499f, tolerance);
    EXPECT_NEAR(block->getChannelData(1)[499], -0.499f, tolerance);
    EXPECT_EQ(block->getChannelData(0)[500], 0.0f);
    std::shared_ptr<Media::AudioBlockBuffer> beyond = file->readAudio(5);
    ASSERT_EQ(beyond->samples, 1000);
    for (int i = 0; i < 1000; i += 111) EXPECT_EQ(beyond->getChannelData(0)[i], 0.0f);
  }
  // Mono 16-bit sound reads as mono float.
  std::shared_ptr<InputFile> mono = open("video=none\naudio=pcm16\nchannels=1\nsamplerate=1000\nsamples=900\n");
  ASSERT_TRUE(mono);
  std::shared_ptr<Media::AudioBlockBuffer> block = mono->readAudio(0);
  ASSERT_EQ(block->channels, 1);
  EXPECT_NEAR(block->getChannelData(0)[250], 0.25f, 2.0f / 32768);
}

// The frame a plug-in wrote is its picture whatever func_read_video returns; a frame it did not write is black,
// never the frame of an earlier read (perhaps of another file).
TEST_F(NativePlugin, AFrameIsWhatThePluginWroteWhateverItReturns) {
  for (const char* result : {"0", "-1", "7"}) {
    SCOPED_TRACE(result);
    std::shared_ptr<InputFile> file = open(std::string("video=rgb24\nwidth=6\nheight=3\nframes=4\nresult=") + result);
    ASSERT_TRUE(file);
    for (int n : {2, 3, 0}) {
      std::shared_ptr<Media::ImageBuffer> image = file->readVideo(n);
      ASSERT_TRUE(image) << n;
      EXPECT_EQ(image->row(0)[0], n);
      EXPECT_EQ(image->row(2)[5 * 4 + 1], 5);
      EXPECT_EQ(image->row(2)[5 * 4 + 2], 2);
    }
  }
  // A frame the plug-in did not write is black in the frame's own format, never an earlier frame: the image's
  // bytes of each pixel (of each pair in YUY2) as black holds them.
  struct Black {
    const char* video;
    std::vector<uint8_t> pixel;
  } blacks[] = {
      {"rgb24", {0, 0, 0}},                      // the fourth byte has no meaning
      {"rgb32", {0, 0, 0, 255}},                 // opaque
      {"yuy2", {16, 128, 16, 128}},              // Y 16, Cb and Cr 128
      {"pa64", {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}},  // opaque
      {"hf64", {0, 0, 0, 0, 0, 0, 0x00, 0x3C}},  // alpha 1.0
      {"yc48", {0, 0, 0, 0, 0, 0}},              // Y, Cb and Cr 0
  };
  for (const Black& black : blacks) {
    SCOPED_TRACE(black.video);
    std::shared_ptr<InputFile> good = open(std::string("video=") + black.video + "\nwidth=6\nheight=3\n");
    ASSERT_TRUE(good);
    ASSERT_EQ(good->readVideo(3)->row(0)[0], 3);
    std::shared_ptr<InputFile> failing =
        open(std::string("video=") + black.video + "\nwidth=6\nheight=3\nfail=read_video\n");
    ASSERT_TRUE(failing);
    std::shared_ptr<Media::ImageBuffer> unwritten = failing->readVideo(3);
    ASSERT_TRUE(unwritten);
    const bool pairs = unwritten->format == 107;
    const uint32_t unit = pairs || unwritten->format == 87 || unwritten->format == 88 ? 4 : 8;
    int wrong = 0;
    for (uint32_t y = 0; y < 3; ++y)
      for (uint32_t x = 0; x < (pairs ? 3u : 6u); ++x)
        wrong += !std::equal(black.pixel.begin(), black.pixel.end(), unwritten->row(y) + x * unit);
    EXPECT_EQ(wrong, 0);
  }
}

// Every integer PCM and float sound a plug-in may deliver reads as float in one or two channels. More channels
// are mixed to two from their places in the WAVE channel order (front left, front right, front centre, low
// frequency, back left, back right, ...): each side's front at full level; the centre into both sides and the
// back to its side, 3 dB down; the low-frequency channel left out; scaled so that full level on every channel
// stays within full level.
TEST_F(NativePlugin, EverySoundFormatReadsAsOneOrTwoChannelsOfFloat) {
  const float k = std::sqrt(0.5f);
  struct Case {
    const char* description;
    int32_t bits;
    int32_t channels;
    float left;  // per unit of the plug-in's value (i % 1000) / 1000
    float right;
    float tolerance;
  } cases[] = {
      {"audio=pcm8\n", 8, 2, 1, -1, 2.0f / 128},
      {"audio=pcm8\nchannels=1\n", 8, 1, 1, 1, 2.0f / 128},
      {"audio=pcm24\n", 24, 2, 1, -1, 2.0f / 8388608},
      {"audio=pcm24\nchannels=1\n", 24, 1, 1, 1, 2.0f / 8388608},
      {"audio=pcm32\n", 32, 2, 1, -1, 1e-6f},
      {"audio=float64\n", 64, 2, 1, -1, 1e-6f},
      {"audio=float64\nchannels=1\n", 64, 1, 1, 1, 1e-6f},
      {"audio=pcm24\nchannels=6\nlevels=1,-1,0.5,1,0.25,-0.25\n", 24, 6, (1 + k * 0.5f + k * 0.25f) / (1 + 2 * k),
       (-1 + k * 0.5f - k * 0.25f) / (1 + 2 * k), 1e-5f},
      {"audio=float\nchannels=6\nlevels=1,1,1,1,1,1\n", 32, 6, 1, 1, 1e-6f},
      {"audio=pcm16\nchannels=3\nlevels=0.2,0.4,1\n", 16, 3, (0.2f + k) / (1 + k), (0.4f + k) / (1 + k), 1e-4f},
      {"audio=pcm8\nchannels=5\nlevels=0,0,0,0,1\n", 8, 5, k / (1 + 2 * k), 0, 2.0f / 128},
      // Samples narrower than their containers (the block align gives the containers), in their top bits.
      {"audio=pcm24\nbits=20\n", 20, 2, 1, -1, 2.0f / 524288},
      {"audio=pcm32\nbits=24\n", 24, 2, 1, -1, 2.0f / 8388608},
      {"audio=pcm16\nbits=12\nchannels=1\n", 12, 1, 1, 1, 2.0f / 2048},
      {"audio=pcm16\nbits=12\n", 12, 2, 1, -1, 2.0f / 2048},
      {"audio=pcm16\ncontainer=3\n", 16, 2, 1, -1, 2.0f / 32768},
      {"audio=pcm32\ncontainer=8\nchannels=6\nlevels=1,1,1,1,1,1\n", 32, 6, 1, 1, 1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    std::shared_ptr<InputFile> file = open(std::string("video=none\nsamplerate=1000\nsamples=1500\n") + c.description);
    ASSERT_TRUE(file);
    // The file tells the sound as the plug-in delivers it.
    EXPECT_EQ(file->bitsPerSample, c.bits);
    EXPECT_EQ(file->channels, c.channels);
    std::shared_ptr<Media::AudioBlockBuffer> block = file->readAudio(1);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->channels, std::min(c.channels, 2));
    ASSERT_EQ(block->samples, 1000);
    for (int i : {0, 123, 499}) {
      const float value = static_cast<float>(i) / 1000.0f;
      EXPECT_NEAR(block->getChannelData(0)[i], value * c.left, c.tolerance) << i;
      EXPECT_NEAR(block->getChannelData(1)[i], value * (c.channels == 1 ? c.left : c.right), c.tolerance) << i;
    }
    // Past the sound's end: silence, also for unsigned 8-bit samples.
    for (int i : {500, 999}) {
      EXPECT_EQ(block->getChannelData(0)[i], 0.0f) << i;
      EXPECT_EQ(block->getChannelData(1)[i], 0.0f) << i;
    }
  }
}

// PCM or float sound that the editor cannot read leaves the file with its pictures, and the log tells why; without
// pictures the file does not open.
TEST_F(NativePlugin, SoundItCannotReadLeavesThePicturesOpen) {
  kvtest::LogCapture log;
  const struct {
    const char* description;
    const char* reason;
  } cases[] = {
      {"audio=float\ncontainer=8\n", "audio format not supported. tag=3 bit=32 ch=2 align=16"},
      {"audio=pcm16\ncontainer=9\n", "audio format not supported. tag=1 bit=16 ch=2 align=18"},
      {"audio=pcm32\nbits=72\n", "audio format not supported. tag=1 bit=72 ch=2 align=8"},
      {"audio=float\nchannels=0\n", "audio format not supported. tag=3 bit=32 ch=0 align=0"},
      {"audio=float\nsamplerate=768001\n", "audio sampling rate not supported. rate=768001"},
      {"audio=float\nsamplerate=536870912\n", "audio sampling rate not supported. rate=536870912"},
      {"audio=pcm16\nsamplerate=-1\n", "audio sampling rate not supported. rate=4294967295"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    std::shared_ptr<InputFile> file = open(std::string("video=rgb24\nframes=4\n") + c.description);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->flags, 1u);
    EXPECT_EQ(file->readVideo(2)->row(0)[0], 2);
    EXPECT_TRUE(log.contains("WARN", "Plugin::ExternalInputPlugin::ExternalInputFile::open", c.reason));
    EXPECT_FALSE(open(std::string("video=none\n") + c.description));
  }
}

// A crash inside the plug-in is an error naming the table entry and the module.
TEST_F(NativePlugin, CrashesAreErrorsNamingTheTableEntry) {
  kvtest::LogCapture log;
  EXPECT_THROW(open("crash=open\n"), std::exception);
  EXPECT_TRUE(logged(log, "table.func_open() structured exception in "
                          "Plugin::ExternalInputPlugin::ExternalInputFile::open() [Code: 0xC0000005"));
  EXPECT_TRUE(logged(log, "Module: test.kvi2"));
  EXPECT_THROW(open("crash=info\n"), std::exception);
  EXPECT_TRUE(logged(log, "table.func_info_get() structured exception"));

  std::shared_ptr<InputFile> good = open("video=rgb32\nframes=5\n");
  ASSERT_TRUE(good);
  ASSERT_EQ(good->readVideo(3)->row(0)[0], 3);
  std::shared_ptr<InputFile> crashing = open("video=rgb32\nframes=5\ncrash=read_video\n");
  ASSERT_TRUE(crashing);
  EXPECT_THROW(crashing->readVideo(1), std::exception);
  EXPECT_TRUE(logged(log, "table.func_read_video() structured exception in "
                          "Plugin::ExternalInputPlugin::ExternalInputFile::readVideo()"));
  // The plug-in and its other files go on working.
  EXPECT_EQ(good->readVideo(4)->row(0)[0], 4);

  // Through the input service the crash in open is a file that does not open.
  System::ServiceRef<Setting::SettingService> settings;
  System::ServiceRef<Plugin::InputService> service;
  const std::string path = dir.file("crash.kvt");
  kvtest::writeFile(path, "crash=open\n");
  EXPECT_FALSE(service->getInputFile(System::utf8ToWide(path), Plugin::InputService::kVideo));
}

// The input service opens files of different paths at the same time; a native plug-in's opens still run one at a
// time, as the table promises nothing else: a second file waits while the first is held inside the plug-in.
TEST_F(NativePlugin, OpensOfOnePluginRunOneAtATime) {
  const std::string pipe = dir.file("hold");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string heldPath = dir.file("held.kvt"), otherPath = dir.file("other.kvt");
  kvtest::writeFile(heldPath, "hold=" + pipe + "\n");
  kvtest::writeFile(otherPath, "video=rgb32\n");
  std::shared_ptr<InputFile> held, other;
  kvtest::BlockingThread first([&] { held = plugin->open(System::utf8ToWide(heldPath)); });
  // The pipe opens for writing once the plug-in opened it for reading: the first open is inside the plug-in.
  const int writer = ::open(pipe.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  kvtest::BlockingThread second([&] { other = plugin->open(System::utf8ToWide(otherPath)); });
  second.waitUntilBlocked();
  EXPECT_FALSE(second.done);
  ::close(writer);  // the end of the pipe lets the first open go on
  first.join();
  second.join();
  EXPECT_TRUE(held);
  EXPECT_TRUE(other);
}

}  // namespace
