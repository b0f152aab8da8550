#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/gpu/ImageBuffer.h"
#include "plugin/input/InputService.h"
#include "render/cache/CacheInstance.h"
#include "render/cache/CacheService.h"
#include "render/cache/ImageCache.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace {

using Cache::AudioCache;

constexpr int32_t kRate = 8000;

// Sample i of the test sound: left i / 100000, right its negative (mono: left alone).
float sampleAt(int64_t i) { return static_cast<float>(i) / 100000.0f; }

class MediaCaches : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kvtest::installTestInputPlugin());
    std::vector<float> stereo;
    std::vector<float> mono;
    for (int i = 0; i < 2 * kRate + kRate / 2; ++i) {  // 2.5 seconds
      stereo.push_back(sampleAt(i));
      stereo.push_back(-sampleAt(i));
      mono.push_back(sampleAt(i));
    }
    stereoPath = dir.file("stereo.wav");
    monoPath = dir.file("mono.wav");
    kvtest::writeFloatWav(stereoPath, kRate, 2, stereo);
    kvtest::writeFloatWav(monoPath, kRate, 1, mono);
    caches = &System::Service<Cache::CacheService>::acquire();
  }
  // Nothing to release when the set-up stopped before the caches.
  void TearDown() override {
    if (caches) System::Service<Cache::CacheService>::release();
  }

  std::unique_ptr<Media::AudioBlockBuffer> read(const std::string& path, int64_t n, int32_t count, double offset,
                                                double speed, uint32_t rate = kRate) {
    return caches->audioCache->readAudio(System::utf8ToWide(path), n, rate, count, offset, speed);
  }

  kvtest::TempDir dir;
  std::string stereoPath;
  std::string monoPath;
  System::ServiceRef<Setting::SettingService> settings;
  Cache::CacheService* caches = nullptr;
};

TEST(AudioCacheBlocks, BlockArithmetic) {
  struct Case {
    int64_t n;
    uint32_t d, c;
    double offset, speed;
    int32_t block;
    uint32_t sample;
    int32_t fraction, step;
  } cases[] = {
      {0, 48000, 48000, 0.0, 1.0, 0, 0, 0, 48000},
      {48001, 48000, 48000, 0.0, 1.0, 1, 1, 0, 48000},
      // Position rate 44100 over a 48000 source: the fraction carries the remainder.
      {44100, 44100, 48000, 0.0, 1.0, 1, 0, 0, 48000},
      {1, 44100, 48000, 0.0, 1.0, 0, 1, 3900, 48000},
      // Speed: the step is |round(c x s)|; the sign does not move the position.
      {100, 48000, 48000, 0.0, 2.0, 0, 200, 0, 96000},
      {100, 48000, 48000, 0.0, -0.5, 0, 50, 0, 24000},
      // An offset in seconds; one before the start is read from sample 0.
      {0, 48000, 48000, 1.5, 1.0, 1, 24000, 0, 48000},
      {100, 48000, 48000, -1.0, 1.0, 0, 0, 0, 48000},
      {0, 48000, 48000, 0.0, 0.0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " d=" << c.d << " o=" << c.offset << " s=" << c.speed);
    const AudioCache::BlockPosition p = AudioCache::getBlockPosition(c.n, c.d, c.c, c.offset, c.speed);
    EXPECT_EQ(p.blockIndex, c.block);
    EXPECT_EQ(p.sampleIndex, c.sample);
    EXPECT_EQ(p.fraction, c.fraction);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.blockSize, c.c);
    EXPECT_EQ(p.denominator, c.d);
  }
}

TEST_F(MediaCaches, ReadsResampleFromTheOneSecondBlocks) {
  // Speed 1 at the source's rate copies the samples, across the first block's end.
  auto copy = read(stereoPath, kRate - 10, 30, 0.0, 1.0);
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->samples, 30);
  ASSERT_EQ(copy->channels, 2);
  for (int j = 0; j < 30; ++j) {
    EXPECT_EQ(copy->getChannelData(0)[j], sampleAt(kRate - 10 + j)) << j;
    EXPECT_EQ(copy->getChannelData(1)[j], -sampleAt(kRate - 10 + j)) << j;
  }
  // Speed 2 averages pairs; 0.5 gives each sample twice.
  auto fast = read(stereoPath, 100, 10, 0.0, 2.0);
  auto slow = read(stereoPath, 100, 10, 0.0, 0.5);
  for (int j = 0; j < 10; ++j) {
    EXPECT_NEAR(fast->getChannelData(0)[j], (sampleAt(200 + 2 * j) + sampleAt(201 + 2 * j)) / 2, 1e-7f) << j;
    EXPECT_EQ(slow->getChannelData(0)[j], sampleAt(50 + j / 2)) << j;
  }
  // A negative speed gives the same samples backwards.
  auto backwards = read(stereoPath, 100, 10, 0.0, -2.0);
  for (int j = 0; j < 10; ++j) EXPECT_EQ(backwards->getChannelData(0)[j], fast->getChannelData(0)[9 - j]) << j;
  // An offset before the start reads from sample 0; an offset in seconds moves the position.
  auto early = read(stereoPath, 10, 5, -3.0, 1.0);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(early->getChannelData(0)[j], sampleAt(j));
  auto later = read(stereoPath, 10, 5, 1.25, 1.0);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(later->getChannelData(0)[j], sampleAt(kRate + kRate / 4 + 10 + j));
  // A position at another rate: 16 kHz positions over the 8 kHz source hold each sample for two.
  auto doubled = read(stereoPath, 200, 4, 0.0, 1.0, 2 * kRate);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(doubled->getChannelData(0)[j], sampleAt(100 + j / 2)) << j;
  // A mono source fills both channels alike; the sound's end reads as silence.
  auto mono = read(monoPath, 2 * kRate + kRate / 2 - 2, 4, 0.0, 1.0);
  EXPECT_EQ(mono->getChannelData(0)[0], sampleAt(2 * kRate + kRate / 2 - 2));
  EXPECT_EQ(mono->getChannelData(1)[1], sampleAt(2 * kRate + kRate / 2 - 1));
  EXPECT_EQ(mono->getChannelData(0)[2], 0.0f);
  EXPECT_EQ(caches->audioCache->getSampleRate(System::utf8ToWide(monoPath)), kRate);
  // No sound: no block at all.
  EXPECT_FALSE(read(dir.file("missing.wav"), 0, 10, 0.0, 1.0));
  EXPECT_EQ(caches->audioCache->getSampleRate(L""), 0);
}

// A block the source cannot give (its plug-in crashes there) ends the read: silence from there on, and the
// crash is an error line, not the end of the program.
TEST_F(MediaCaches, ABlockThatCannotBeReadLeavesSilenceFromThereOn) {
  kvtest::LogCapture log;
  const std::string path = dir.file("sound.kvt");
  kvtest::writeFile(path, "video=none\naudio=float\nsamplerate=1000\nsamples=5000\ncrashfrom=1000\n");
  auto block = read(path, 990, 20, 0.0, 1.0, 1000);
  ASSERT_TRUE(block);
  EXPECT_FLOAT_EQ(block->getChannelData(0)[9], 0.999f);
  EXPECT_EQ(block->getChannelData(0)[10], 0.0f);
  EXPECT_EQ(block->getChannelData(0)[19], 0.0f);
  // Backwards, what was read is reversed and the rest stays silent.
  auto reversed = read(path, 990, 20, 0.0, -1.0, 1000);
  EXPECT_FLOAT_EQ(reversed->getChannelData(0)[0], 0.999f);
  EXPECT_FLOAT_EQ(reversed->getChannelData(0)[9], 0.990f);
  EXPECT_EQ(reversed->getChannelData(0)[10], 0.0f);
  bool named = false;
  for (const auto& record : log.records()) named |= record.text.find("table.func_read_audio") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(MediaCaches, FileFramesAreLimitedToTheFileAndStillImagesUseIndexZero) {
  const std::string path = dir.file("movie.kvt");
  kvtest::writeFile(path, "video=rgb32\nwidth=4\nheight=2\nframes=10\nrate=4\nscale=1\n");
  const std::wstring wide = System::utf8ToWide(path);
  Cache::ImageCache& images = *caches->imageCache;
  auto blueOf = [&](double t) {
    std::shared_ptr<Media::ImageBuffer> image = images.getFrame(wide, t);
    return image ? image->row(0)[0] : -1;
  };
  EXPECT_EQ(blueOf(0.0), 0);
  EXPECT_EQ(blueOf(0.5), 2);
  EXPECT_EQ(blueOf(0.625), 3);  // 2.5: halves away from zero
  EXPECT_EQ(blueOf(99.0), 9);  // past the end: the last frame
  EXPECT_EQ(blueOf(-1.0), 0);
  images.preloadFrame(wide, 1.25);
  images.store().loaderThread().flush();
  const auto keys = images.store().keys();
  EXPECT_EQ(keys.front().index, 5);
  // A movie's frames are what its entries hold: height x pitch bytes each.
  EXPECT_EQ(images.store().total(), keys.size() * 2 * Media::ImageBuffer::getDefaultPitchSize(87, 4));
  EXPECT_FALSE(images.getFrame(System::utf8ToWide(dir.file("none.kvt")), 0.0));
}

// An entry costs the block its image holds: a picture in a block kept from a larger one counts the whole block.
TEST(ImageCacheEntries, CountTheBlockTheirImageHolds) {
  Media::ImageBuffer image;
  image.format = Media::ImageBuffer::kPlanar420;
  image.allocate(64, 32, 0);
  EXPECT_EQ(Cache::ImageCache::bytesOf(image), 64u * 32 * 3 / 2);
  image.allocate(32, 16, 0);  // the larger block stays
  EXPECT_EQ(image.pixels.size, 32u * 16 * 3 / 2);
  EXPECT_EQ(Cache::ImageCache::bytesOf(image), 64u * 32 * 3 / 2);
}

// A scene's frames are put by renders and are not limited to the scene's length; making a scene current drops
// its entries, and only those.
TEST_F(MediaCaches, SceneFramesAreNotLimitedAndACurrentSceneChangeDropsThem) {
  Edit::EditService& edit = System::Service<Edit::EditService>::acquire();
  {
    std::shared_ptr<Edit::Scene> scene = edit.project.getScene(5);
    scene->videoRate = 30;
    scene->videoScale = 1;
    edit.project.getScene(6);
  }
  Cache::ImageCache& images = *caches->imageCache;
  auto image = Media::ImageBuffer::create(87, 2, 2);
  images.store().put(Cache::ImageCacheKey{{L"*5", 300}}, image, 1);
  images.store().put(Cache::ImageCacheKey{{L"*6", 3}}, image, 1);
  images.store().put(Cache::ImageCacheKey{{L"x.png", 0}}, image, 1);
  EXPECT_EQ(images.getFrame(L"*5", 10.0), image);  // frame 300 of a scene that has none
  EXPECT_FALSE(images.getFrame(L"*5", 1.0));       // not rendered: answered at once, nobody waits
  EXPECT_FALSE(images.getFrame(L"*7", 0.0));       // no such scene
  Event::EventService::fire(System::Service<Event::EventService>::get()->currentSceneListeners, 5);
  const auto keys = images.store().keys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].path, L"x.png");
  EXPECT_EQ(keys[1].path, L"*6");
  System::Service<Edit::EditService>::release();
}

}  // namespace
