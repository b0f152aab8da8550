#include "plugin/input/ExternalInputPlugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/audio/AudioBlockBuffer.h"
#include "media/gpu/ImageBuffer.h"
#include "plugin/input/InputService.h"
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
  } cases[] = {
      {"video=rgb32\n", true, 87},
      {"video=rgb24\n", true, 88},
      {"video=yuy2\n", true, 107},
      {"video=rgb16\n", false, 0},
      {"video=rgb32\naudio=adpcm\n", false, 0},  // a bad sound format fails the whole file
      {"video=rgb32\nwidth=20000\n", false, 0},
      // A second of sound is one block: the rate sizes it, so rates past the served bound are refused.
      {"video=rgb32\naudio=float\nsamplerate=768000\n", true, 87},
      {"video=rgb32\naudio=float\nsamplerate=768001\n", false, 0},
      {"video=rgb32\naudio=float\nsamplerate=536870912\n", false, 0},
      {"video=rgb32\naudio=pcm16\nsamplerate=-1\n", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    std::shared_ptr<InputFile> file = open(c.description);
    EXPECT_EQ(file != nullptr, c.opens);
    if (file) {
      EXPECT_EQ(file->pixelFormat, c.format);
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

// A crash inside the plug-in is an error naming the table entry and the module; a failed frame read is an error
// too, never the frame of an earlier read.
TEST_F(NativePlugin, CrashesAndFailedReadsAreErrors) {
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
  std::shared_ptr<InputFile> failing = open("video=rgb32\nframes=5\nfail=read_video\n");
  ASSERT_TRUE(failing);
  EXPECT_THROW(failing->readVideo(3), std::exception);
  EXPECT_TRUE(logged(log, "failed to read video frame."));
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

}  // namespace
