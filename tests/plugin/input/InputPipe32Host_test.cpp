// The legacy input client with the real 32-bit host and the legacy test plug-in
// (tests/programs/LegacyInputPlugin.cpp): through the input service and in a rendered scene.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <memory>
#include <string>

#include "effects/media/AudioLoad.h"
#include "effects/media/MediaTimelineSupport.h"
#include "effects/media/MovieLoad.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/gpu/ImageBuffer.h"
#include "plugin/Pipe32TestSupport.h"
#include "plugin/input/InputFile.h"
#include "plugin/input/InputPipe32.h"

namespace {

using Plugin::InputFile;
using Plugin::InputService;

// Sample i of the test plug-in's sound on the left channel, as the planar float the editor makes of it.
float legacySample(int64_t i) { return static_cast<float>(static_cast<int16_t>((i % 1000) * 32767 / 1000)) / 32768.0f; }

class InputPipe32Host : public kvtest::MediaTimelineTest {
 protected:
  void SetUp() override {
    if (!kvtest::pipe32::Hosts::legacyBuilt()) GTEST_SKIP() << "the 32-bit hosts and legacy plug-ins are not built";
    kvtest::pipe32::Hosts::installLegacy("kv_test_legacy.kvi", "legacy.kvi");
    MediaTimelineTest::SetUp();
  }
  InputService& inputs() { return *System::Service<InputService>::get(); }
  Plugin::InputPipe32& legacyPlugin() {
    for (const auto& plugin : inputs().getPluginList())
      if (auto* legacy = dynamic_cast<Plugin::InputPipe32*>(plugin.get())) return *legacy;
    throw std::runtime_error("no legacy plug-in registered");
  }

  kvtest::pipe32::Hosts hosts;
};

TEST_F(InputPipe32Host, TheServiceOpensLegacyMediaInEveryFormatTheHostMaps) {
  Plugin::InputPipe32& plugin = legacyPlugin();
  EXPECT_EQ(plugin.name, L"KV Test Legacy Input");
  EXPECT_EQ(plugin.information, L"Test input テスト");
  EXPECT_EQ(plugin.flags, 1u | 2u | 4u | 0x10000u);
  EXPECT_EQ(plugin.getExtList(), (std::vector<std::wstring>{L"kvtl"}));  // "*.*" gives no extension
  struct Case {
    const char* video;
    int32_t format;  // 0: refused
  } cases[] = {{"rgb24", 88}, {"rgb32", 87}, {"yuy2", 107}, {"yc48", 13}, {"rgb16", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.video);
    std::shared_ptr<InputFile> file =
        inputs().getInputFile(madeUp(std::string(c.video) + ".kvtl", std::string("video=") + c.video + "\n"), 1);
    ASSERT_EQ(file != nullptr, c.format != 0);
    if (!file) continue;
    EXPECT_EQ(file->pixelFormat, c.format);
    EXPECT_EQ(file->frameCount, 10);
    std::shared_ptr<Media::ImageBuffer> frame = file->readVideo(6);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width, 8u);
    ASSERT_EQ(frame->height, 4);
    if (c.format == 107) {
      EXPECT_EQ(frame->row(3)[7 * 2], 6);  // luma n
      EXPECT_EQ(frame->row(3)[7 * 2 + 1], 128);
    } else if (c.format != 13) {
      const int bytes = 4;  // 24-bit frames are held as 32-bit pixels
      EXPECT_EQ(frame->row(1)[5 * bytes], 6);      // blue n
      EXPECT_EQ(frame->row(1)[5 * bytes + 1], 5);  // green x
      EXPECT_EQ(frame->row(1)[5 * bytes + 2], 1);  // red y, counted from the top
    }
  }
  // Sound: one-second blocks; the second after the end is silence.
  std::shared_ptr<InputFile> sound =
      inputs().getInputFile(madeUp("tone.kvtl", "video=none\naudio=pcm16\nsamplerate=1000\nsamples=1500\n"), 2);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->sampleCount, 1500);
  std::shared_ptr<Media::AudioBlockBuffer> block = sound->readAudio(1);
  ASSERT_TRUE(block);
  ASSERT_EQ(block->samples, 1000);
  EXPECT_EQ(block->getChannelData(0)[250], legacySample(1250));
  EXPECT_EQ(block->getChannelData(1)[250], -legacySample(1250));
  EXPECT_EQ(block->getChannelData(0)[600], 0.0f);
}

// A movie and a sound object on the file show the plug-in's pattern and play its tone; killing the host then
// makes reads fail with the error while the editor goes on, and nothing restarts the host.
TEST_F(InputPipe32Host, ASceneShowsTheLegacyFilesPictureAndSound) {
  const std::wstring path = madeUp("pattern.kvtl", "width=64\nheight=36\nframes=10\n");
  auto movie = place(*scene, Effect::MovieLoad::kName, 0, 0, 9);
  source<Effect::MovieLoad>(movie).file.setFilePath(path);
  auto sound = place(*scene, Effect::AudioLoad::kName, 1, 0, 9);
  source<Effect::AudioLoad>(sound).file.setFilePath(
      madeUp("tone.kvtl", "video=none\naudio=pcm16\nsamplerate=48000\nsamples=96000\n"));
  for (int frame : {0, 4, 9}) {
    SCOPED_TRACE(frame);
    const kvtest::Pixels pixels = renderFrame(frame);
    for (uint32_t y : {0u, 17u, 35u}) {
      for (uint32_t x : {0u, 40u, 63u}) {
        EXPECT_NEAR(pixels.at(x, y)[0], y / 255.0f, 0.6f / 255) << x << "," << y;
        EXPECT_NEAR(pixels.at(x, y)[1], x / 255.0f, 0.6f / 255) << x << "," << y;
        EXPECT_NEAR(pixels.at(x, y)[2], frame / 255.0f, 0.6f / 255) << x << "," << y;
        EXPECT_NEAR(pixels.at(x, y)[3], 1.0f, 1e-3f);
      }
    }
    const auto audio = renderAudio(frame);
    ASSERT_EQ(audio[0].size(), 1600u);
    for (int i : {0, 799, 1599}) {
      EXPECT_NEAR(audio[0][i], legacySample(frame * 1600 + i), 1e-4f) << i;
      EXPECT_NEAR(audio[1][i], -legacySample(frame * 1600 + i), 1e-4f) << i;
    }
  }

  std::shared_ptr<InputFile> file = inputs().getInputFile(path, 1);
  ASSERT_TRUE(file);
  Plugin::InputPipe32& plugin = legacyPlugin();
  ASSERT_TRUE(plugin.process.isAlive());
  kill(plugin.process.processId, SIGKILL);
  EXPECT_FALSE(file->readVideo(3));
  EXPECT_TRUE(log.contains("ERROR", "Exception", "read video failed."));
  EXPECT_FALSE(file->readAudio(0));
  EXPECT_FALSE(plugin.process.isAlive());
  EXPECT_EQ(hosts.started, 1);
}

// The settings dialog: the plug-in's func_config runs in the host with the owner value, and the editor returns
// only after it (the host releases the shared mutex when the dialog is done, also when it crashed).
TEST_F(InputPipe32Host, TheSettingsDialogRunsInTheHost) {
  legacyPlugin().showSetting(reinterpret_cast<void*>(0x2345));
  const std::string marker = System::wideToUtf8(System::FileName::getExpandedPath(L"%Plugin%/legacy.kvi.config"));
  EXPECT_EQ(kvtest::readFile(marker), "owner=9029");
  // A dialog that crashes in the host ends the wait all the same, and the host serves on.
  kvtest::writeFile(System::wideToUtf8(System::FileName::getExpandedPath(L"%Plugin%/legacy.kvi.crashconfig")), "");
  legacyPlugin().showSetting(nullptr);
  EXPECT_TRUE(legacyPlugin().process.isAlive());
  std::shared_ptr<InputFile> file = inputs().getInputFile(madeUp("after.kvtl", "frames=3\n"), 1);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->readVideo(2));
}

}  // namespace
