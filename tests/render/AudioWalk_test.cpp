#include <thread>

#include "render/RenderTestSupport.h"

namespace {

using namespace kvtest::render;

class AudioWalk : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    scene().audioRate = 48000;  // 30 fps: 1600 samples a frame
  }
  // Sample k of an object that starts at frame s, seen in frame f: k = first(f) - first(s) + i.
  static float ramp(float base, float step, int64_t k) { return SoundSource::sampleAt(base, step, k); }
};

// Two sound objects are added into the frame exactly, each from its own start; a sound filter and the gains of
// an audio group control apply to the objects of its range.
TEST_F(AudioWalk, TheObjectsOfAFrameAreMixedExactly) {
  auto [first, a] = add<SoundSource>(names::kSound, 1, 0, 100);
  a->base = 0.25f;
  auto [second, b] = add<SoundSource>(names::kSound, 2, 10, 100);
  b->base = 0.0f;
  b->step = 1.0f / 65536;
  std::shared_ptr<Media::AudioBuffer> frame = renderAudio(12);
  ASSERT_EQ(frame->samples, 1600);
  ASSERT_EQ(frame->channels, 2);
  for (int32_t i = 0; i < 1600; ++i) {
    const float left = 0.0f + ramp(0.25f, 0, 12 * 1600 + i) + ramp(0, 1.0f / 65536, 2 * 1600 + i);
    ASSERT_EQ(frame->getChannelData(0)[i], left) << i;
    ASSERT_EQ(frame->getChannelData(1)[i], -0.25f - ramp(0, 1.0f / 65536, 2 * 1600 + i)) << i;
  }

  // A filter on the second object halves it; a group control over the first (its range: one layer) halves it too.
  addFilter<VolumeFilter>(second, names::kVolume).factor = 0.5f;
  auto [group, control] = add<AudioGroupControl>(names::kAudioGroup, 0, 0, 100);
  control->volume = 0.5f;
  control->range.value = 1;
  frame = renderAudio(12);
  for (int32_t i = 0; i < 1600; i += 97) {
    EXPECT_EQ(frame->getChannelData(0)[i], 0.125f + ramp(0, 1.0f / 65536, 2 * 1600 + i) * 0.5f) << i;
  }
}

// Frames tile the sound exactly: at 30000/1001 fps and 48000 Hz every frame has 1601 or 1602 samples and the
// counts of frames 0 .. f - 1 add up to the first sample of frame f.
TEST_F(AudioWalk, FrameSampleRangesTileTheTimeline) {
  Render::RenderContext context;
  scene().videoRate = 30000;
  scene().videoScale = 1001;
  int64_t total = 0;
  for (int32_t f = 0; f < 3000; ++f) {
    context.setSceneFrame(edit_->currentScene, f);
    const Render::AudioSampleRange range = context.getAudioSampleRange();
    ASSERT_EQ(range.first, total) << f;
    ASSERT_TRUE(range.count == 1601 || range.count == 1602) << f;
    ASSERT_EQ(range.rate, 48000);
    total += range.count;
  }
  // An object that starts at frame 10 sees the samples since its start.
  auto [object, effect] = add<SoundSource>(names::kSound, 0, 10, 100);
  context.setSceneFrame(edit_->currentScene, 25);
  context.setObject(object);
  const Render::AudioSampleRange range = context.getAudioSampleRange();
  EXPECT_EQ(range.offset, range.first - Render::RenderContext::firstSample(10, 48000, 30000, 1001));
  // 44100 Hz at 30 fps: 1470 a frame.
  scene().videoRate = 30;
  scene().videoScale = 1;
  scene().audioRate = 44100;
  context.setSceneFrame(edit_->currentScene, 7);
  EXPECT_EQ(context.getAudioSampleRange().count, 1470);
  EXPECT_EQ(renderAudio(7)->samples, 1470);

  // A frame too long for any buffer (rates no dialog allows) fails the walk before anything is mixed.
  scene().audioRate = 2000000000;
  scene().videoScale = 1000;
  Media::AudioBuffer buffer;
  EXPECT_THROW(audio().renderScene(edit_->currentScene, 0, buffer), std::runtime_error);
}

// One-second blocks of a scene's sound: block 1 at 48000 Hz and 30000/1001 fps starts inside frame 29; a block
// past the scene's last frame keeps zeros after it.
TEST_F(AudioWalk, SceneAudioBlocksCopyTheirFramesSamples) {
  scene().videoRate = 30000;
  scene().videoScale = 1001;
  auto [object, effect] = add<SoundSource>(names::kSound, 0, 0, 40);
  effect->step = 1.0f / 1048576;
  auto blockOf = [&](int64_t n) {
    std::promise<std::shared_ptr<Media::AudioBuffer>> done;
    // Nested walks run on a walk thread inside its read section.
    audio().getWalkThread().addTask(0, [&] {
      auto section = edit_->beginReadSection();
      audio().createSceneAudioBlock(section.scene, n, [&](const std::shared_ptr<Media::AudioBuffer>& block) {
        done.set_value(block);
      });
      audio().getObjectThread().flush();
    });
    return done.get_future().get();
  };
  const int64_t lastSample = Render::RenderContext::firstSample(41, 48000, 30000, 1001);  // end of frame 40
  for (int64_t n : {0, 1}) {
    std::shared_ptr<Media::AudioBuffer> block = blockOf(n);
    ASSERT_EQ(block->samples, 48000);
    for (int32_t i = 0; i < 48000; i += 7) {
      const int64_t k = n * 48000 + i;
      const float expected = k < lastSample ? ramp(0.25f, 1.0f / 1048576, k) : 0.0f;
      ASSERT_EQ(block->getChannelData(0)[i], expected) << n << " " << i;
      ASSERT_EQ(block->getChannelData(1)[i], -expected) << n << " " << i;
    }
  }
}

// A scene whose sound contains itself mixes nothing for the inner walk and logs the recursion once.
TEST_F(AudioWalk, AWalkInsideItsOwnSceneIsRefused) {
  add<SoundSource>(names::kSound, 0, 0, 100);
  int refusedInner = 0;
  std::promise<void> done;
  audio().getWalkThread().addTask(0, [&] {
    auto section = edit_->beginReadSection();
    Render::RenderWorkerBase::RenderSection outer(audio(), section.scene->id);
    Media::AudioBuffer buffer;
    audio().renderScene(section.scene, 3, buffer);
    audio().getObjectThread().flush();
    refusedInner = buffer.samples;  // the first task still sized and cleared it
    for (int32_t i = 0; i < buffer.samples; ++i) {
      if (buffer.getChannelData(0)[i] != 0.0f) refusedInner = -1;
    }
    done.set_value();
  });
  done.get_future().wait();
  EXPECT_EQ(refusedInner, 1600);
  EXPECT_TRUE(log.contains("WARN", "Render::RenderWorkerBase::RenderSection::RenderSection",
                           "recursive scene. index=0 num=1"));
}

// Each walking thread keeps its own set of active scenes: the same scene may be walked on two threads at once
// (the audio walk thread and a nested audio walk on the video walk thread), and a thread's request clears only
// its own set.
TEST_F(AudioWalk, ActiveScenesAreKeptPerThread) {
  Render::RenderAudioWorker& worker = audio();
  std::promise<void> inside;
  std::promise<void> leave;
  std::thread other([&] {
    Render::RenderWorkerBase::RenderSection section(worker, 5);
    EXPECT_FALSE(section.refused());
    inside.set_value();
    leave.get_future().wait();
    worker.clearActiveScenes();
  });
  inside.get_future().wait();
  {
    Render::RenderWorkerBase::RenderSection section(worker, 5);
    EXPECT_FALSE(section.refused());
    Render::RenderWorkerBase::RenderSection again(worker, 5);
    EXPECT_TRUE(again.refused());
    EXPECT_EQ(worker.activeSceneCount(), 1u);
    leave.set_value();
    other.join();
    EXPECT_EQ(worker.activeSceneCount(), 1u);  // the other thread's clear left this one alone
  }
  EXPECT_EQ(worker.activeSceneCount(), 0u);
}

// The audio pre-input: the waiter gets the frame's samples; a walk that throws hands the error to the waiter
// instead of leaving it waiting; a task dropped by a stopped worker wakes its waiter too.
TEST_F(AudioWalk, PreInputBuffersAlwaysCompleteAndCarryTheirError) {
  auto [object, effect] = add<SoundSource>(names::kSound, 0, 0, 100);
  auto scene = edit_->currentScene;
  auto buffer = audio().createPreInputBuffer(scene, 4);
  buffer->wait();
  ASSERT_EQ(buffer->audioBuffer->samples, 1600);
  EXPECT_EQ(buffer->audioBuffer->getChannelData(0)[0], 0.25f);

  effect->failPreInput = true;
  // Waited for at once (the waiter may run the walk itself) and after the walk thread ran it.
  auto failed = audio().createPreInputBuffer(scene, 4);
  EXPECT_THROW(failed->wait(), std::runtime_error);
  auto late = audio().createPreInputBuffer(scene, 4);
  audio().getWalkThread().flush();
  EXPECT_TRUE(late->event.isSet());
  EXPECT_THROW(late->wait(), std::runtime_error);

  // The failed walk left no queued task behind and the next frame mixes normally.
  effect->failPreInput = false;
  EXPECT_EQ(renderAudio(4)->getChannelData(0)[10], 0.25f);

  // A stopped worker drops the task; its waiter is woken with an error.
  audio().stop();
  auto dropped = audio().createPreInputBuffer(scene, 4);
  EXPECT_TRUE(dropped->event.isSet());
  EXPECT_THROW(dropped->wait(), std::runtime_error);
}

}  // namespace
