#include "render/player/PlayerService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "edit/UpdateSection.h"
#include "effects/media/MediaTimelineSupport.h"
#include "effects/media/MovieLoad.h"
#include "media/audio/XAudio2Service.h"
#include "media/decode/MediaSourceReader.h"
#include "media/gpu/FrameImage.h"
#include "plugin/input/MediaFileReader.h"
#include "support/MediaTool.h"
#include "system/MessageLoop.h"

namespace {

using Render::PlayerService;

// The user-interface loop of the tests: it keeps the registered wait handles; the test runs the ticks itself.
class TickLoop : public System::MessageLoop {
 public:
  TickLoop() { install(this); }
  ~TickLoop() override { install(nullptr); }
  void addWaitHandle(int handle, std::function<void()> callback, Reset) override { handles[handle] = std::move(callback); }
  void removeWaitHandle(int handle) override { handles.erase(handle); }
  int run() override { return 0; }
  void quit(int) override {}
  void waitDiscardingInput(const std::function<bool()>&, int, uintptr_t) override {}
  std::map<int, std::function<void()>> handles;

 protected:
  void post(std::function<void()>) override {}
  bool onLoopThread() const override { return true; }
};

// A clock that moves only when the test moves it (and when the player waits for a frame's moment).
class ManualClock : public PlayerService::Clock {
 public:
  explicit ManualClock(int64_t& now) : now_(now) {}
  int64_t counter() override { return now_; }
  int64_t frequency() override { return 1000000; }
  void spinUntil(int64_t value) override { now_ = std::max(now_, value); }

 private:
  int64_t& now_;
};

class Player : public kvtest::MediaTimelineTest {
 protected:
  void SetUp() override {
    MediaTimelineTest::SetUp();
    player = &System::Service<PlayerService>::acquire();
    player->setClock(std::make_unique<ManualClock>(now));
    auto movie = place(*scene, Effect::MovieLoad::kName, 0, 0, 20);
    source<Effect::MovieLoad>(movie).file.setFilePath(
        madeUp("movie.kvt", "video=rgb32\nwidth=64\nheight=36\nframes=21\nrate=30\naudio=float\nsamplerate=48000\n"
                            "samples=33600\n"));
    events = System::Service<Event::EventService>::get();
    events->renderFrameListeners.push_back([this](Render::RenderTaskType type, int frame) {
      ASSERT_EQ(type, Render::RenderTaskType::Playback);
      Media::FrameImage* image = player->presentedFrame();
      ASSERT_TRUE(image);
      std::lock_guard<std::mutex> lock(image->mutex());
      shown.push_back({frame, player->clockTime(), image->image().row(0)[2]});
    });
    events->playStateListeners.push_back([this](bool playing) { states.push_back(playing); });
  }
  void TearDown() override {
    player->stop();
    System::Service<PlayerService>::release();
    MediaTimelineTest::TearDown();
  }

  // One tick 12 ms later, after the render workers (and the GPU, which finishes each frame's read-back on its
  // own time) delivered what the last tick asked for.
  void tick(double seconds = 0.012) {
    now += static_cast<int64_t>(seconds * 1e6);
    render->videoWorker.getWalkThread().flush();
    render->audioWorker.getWalkThread().flush();
    direct3D->context->finish();
    ASSERT_EQ(loop.handles.size(), player->isPlaying() ? 1u : 0u);
    player->onTimer();
  }
  void playToTheEnd() {
    for (int i = 0; i < 2000 && player->isPlaying(); ++i) tick();
    ASSERT_FALSE(player->isPlaying());
  }

  struct Shown {
    int frame;
    double clock;
    int blue;
  };
  TickLoop loop;
  int64_t now = 1000000000;
  PlayerService* player = nullptr;
  Event::EventService* events = nullptr;
  std::vector<Shown> shown;
  std::vector<bool> states;
};

TEST_F(Player, BufferSizeFollowsTheRateAndTheBufferTime) {
  struct Case {
    int rate, bufferTime, expected;
  } cases[] = {{30, 500, 15}, {60, 500, 30}, {30, 0, 2}, {30, -100, 2}, {25, 30, 2}};
  for (const Case& c : cases) {
    scene->videoRate = c.rate;
    player->bufferTime = c.bufferTime;
    player->play();
    EXPECT_EQ(player->bufferSize, c.expected) << c.rate << " " << c.bufferTime;
    player->stop();
  }
}

TEST_F(Player, FramesArePresentedAtTheirTimeAndTheCursorReturns) {
  edit->setCurrentFrame(5);
  player->play();
  EXPECT_EQ(states, std::vector<bool>{true});
  EXPECT_TRUE(scene->playing);
  EXPECT_DOUBLE_EQ(player->startTime, 5.0 / 30);
  EXPECT_NEAR(player->clockTime(), 5.0 / 30 - 0.5, 1e-6);
  playToTheEnd();
  ASSERT_EQ(shown.size(), 16u);
  for (size_t i = 0; i < shown.size(); ++i) {
    const int frame = 5 + static_cast<int>(i);
    EXPECT_EQ(shown[i].frame, frame);
    EXPECT_EQ(shown[i].blue, frame);  // the picture of that frame
    EXPECT_GE(shown[i].clock, frame / 30.0 - 1e-6);
    EXPECT_LT(shown[i].clock, frame / 30.0 + 0.013);
  }
  EXPECT_EQ(player->statistics().skipped, 0u);
  // It ended 0.05 s after the last frame's time; the cursor went back to where playback started.
  EXPECT_GT(player->clockTime(), 20.0 / 30 + 0.05);
  EXPECT_LT(player->clockTime(), 20.0 / 30 + 0.05 + 0.013);
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_EQ(scene->cursorFrame, 5);
  EXPECT_FALSE(scene->playing);
}

TEST_F(Player, StoppingLeavesTheCursorOnTheShownFrameWhenAsked) {
  player->returnCursorPosition = 0;
  player->play();
  for (int i = 0; i < 60 && shown.size() < 4; ++i) tick();
  player->stop();
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(scene->cursorFrame, shown.back().frame);
  // From the last frame: that one frame, then the end.
  shown.clear();
  edit->setCurrentFrame(20);
  player->play();
  playToTheEnd();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].frame, 20);
  EXPECT_EQ(scene->cursorFrame, 20);
}

// When rendering cannot keep up, the clock goes on: the next requests jump to the frame due now, the queued ones
// are cancelled, and the picture skips forward.
TEST_F(Player, ASlowSourceMakesThePictureSkipAheadNotTheClockSlow) {
  place(*scene, Effect::MovieLoad::kName, 1, 0, 200);
  player->bufferTime = 100;  // 3 frames
  player->play();
  tick();
  tick();
  const double started = player->clockTime();
  // 0.3 s pass before the renders are in: the player finds itself late.
  tick(0.3);
  EXPECT_NEAR(player->clockTime(), started + 0.3, 1e-6);
  for (int i = 0; i < 10; ++i) tick();
  ASSERT_GE(shown.size(), 3u);
  bool jumped = false;
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GT(shown[i].frame, shown[i - 1].frame);
    jumped |= shown[i].frame - shown[i - 1].frame >= 5;
  }
  EXPECT_TRUE(jumped);
  EXPECT_GT(player->statistics().skipped, 0u);
  EXPECT_GE(player->nextVideoFrame, static_cast<int32_t>(std::lround(30 * player->clockTime())));
}

// When playback ends, what it kept for frames in flight goes and what the preview's next frame needs stays: its
// frame images go, the texture pool and the upload memory keep no more than the last frame asked for (not what a
// larger scene left before), and the movie's decoder gives back its pictures; the next frame is drawn as before.
TEST_F(Player, WhatPlaybackKeptForFramesInFlightGoesWhenItEnds) {
  const std::string path = dir.file("clip.mp4");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x36:r=30:d=0.7", "-vf",
                              "format=yuv420p,geq=lum='16+8*N':cb=128:cr=128", "-c:v", "libx264", "-qp", "4", "-g",
                              "10", "-bf", "2", path}));
  auto movie = place(*scene, Effect::MovieLoad::kName, 1, 0, 20);
  source<Effect::MovieLoad>(movie).file.setFilePath(System::utf8ToWide(path));
  const kvtest::Pixels before = renderFrame(20);

  Gpu::Device& device = *direct3D->device;
  Gpu::Context& context = *direct3D->context;
  kvtest::render::leaveLargeFramesInThePools(device, context);

  edit->setCurrentFrame(16);
  player->play();
  playToTheEnd();
  ASSERT_EQ(shown.size(), 5u);
  render->videoWorker.flush();
  caches->imageCache->store().loaderThread().flush();
  EXPECT_EQ(player->keptFrameImageCount(), 0u);
  // A 64 x 36 frame asks for a few hundred kilobytes; the upload memory keeps one chunk.
  EXPECT_LT(device.keptTextureBytes(), uint64_t{1} << 20);
  EXPECT_LE(context.keptUploadBytes(), uint64_t{1} << 20);
  auto file = System::Service<Plugin::InputService>::get()->getInputFile(System::utf8ToWide(path),
                                                                           Plugin::InputService::kVideo);
  auto* media = dynamic_cast<Plugin::MediaFileReader::InputMediaFile*>(file.get());
  ASSERT_TRUE(media && media->videoReader && media->videoReader->source);
  EXPECT_EQ(media->videoReader->source->videoDecoderThreads(), 0);
  EXPECT_EQ(media->videoReader->keptPlaneBytes(), 0u);

  const kvtest::Pixels after = renderFrame(20);
  for (uint32_t y = 0; y < 36; y += 5) {
    for (uint32_t x = 0; x < 64; x += 7) EXPECT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
  }
}

// Any edit, a change of the current scene or an object change stops playback.
TEST_F(Player, EditsAndSceneChangesStopPlayback) {
  player->play();
  ASSERT_TRUE(player->isPlaying());
  { Edit::UpdateSection section = edit->beginUpdateSection(); }
  EXPECT_FALSE(player->isPlaying());
  player->play();
  Event::EventService::fire(events->currentSceneListeners, 1);
  EXPECT_FALSE(player->isPlaying());
  player->play();
  std::shared_ptr<Edit::Object> none;
  Event::EventService::fire(events->objectUpdateListeners, none);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(states, (std::vector<bool>{true, false, true, false, true, false}));
}

// The sound starts with the pictures; when the voice runs dry the sound starts again 0.2 s ahead.
TEST_F(Player, TheVoiceStartsOnTimeAndResumesAfterRunningDry) {
  player->play();
  Media::XAudio2Service& audio = System::Service<Media::XAudio2Service>::acquire();
  if (!audio.sourceVoice) {
    System::Service<Media::XAudio2Service>::release();
    GTEST_SKIP() << "no sound device";
  }
  for (int i = 0; i < 5 && !audio.playing; ++i) tick();
  ASSERT_TRUE(audio.playing);
  EXPECT_GE(player->clockTime(), player->startTime);
  EXPECT_FALSE(audio.queue.empty());
  // The whole buffer plays out while no tick runs (the device's own real time).
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  tick();
  const double clock = player->clockTime();
  EXPECT_NEAR(player->startTime, clock + 0.2, 1e-6);
  EXPECT_FALSE(audio.playing);
  // Requests go on from the frame due at the new start; the voice starts again when the clock reaches it.
  EXPECT_GT(player->nextAudioFrame, static_cast<int32_t>(std::lround(30 * (clock + 0.2))));
  for (int i = 0; i < 40 && !audio.playing; ++i) tick();
  EXPECT_TRUE(audio.playing);
  EXPECT_GE(player->clockTime(), player->startTime);
  System::Service<Media::XAudio2Service>::release();
}

}  // namespace
