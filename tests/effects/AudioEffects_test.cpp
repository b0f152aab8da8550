#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "edit/Object.h"
#include "effect/EffectService.h"
#include "effects/audio/AudioFadeFilter.h"
#include "effects/audio/AudioMonoFilter.h"
#include "effects/audio/AudioVolume.h"
#include "effects/output/AudioOutput.h"
#include "effects/output/MovieOutput.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "render/AudioGroupControlState.h"
#include "render/AudioRenderContext.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace {

using Holder = Effect::EffectBase::SampleHolder;

// A sample block with the given channels (one vector for mono, two for stereo).
Holder block(const std::vector<std::vector<float>>& channels) {
  Media::RawAudioBlockBuffer raw;
  raw.format = Media::kWaveFormatIeeeFloat;
  raw.bits = 32;
  raw.channels = static_cast<int32_t>(channels.size());
  const size_t n = channels[0].size();
  raw.data.allocMemory(static_cast<uint32_t>(n * channels.size() * 4));
  float* out = raw.data.as<float>();
  for (size_t i = 0; i < n; ++i) {
    for (size_t c = 0; c < channels.size(); ++c) *out++ = channels[c][i];
  }
  return std::make_unique<Media::AudioBlockBuffer>(raw);
}

std::vector<float> channel(const Media::AudioBuffer& buffer, int32_t index) {
  const float* data = buffer.getChannelData(index);
  return std::vector<float>(data, data + buffer.samples);
}

// An audio group control's state, as the group control effect will keep it.
class GroupStandIn : public Effect::EffectBase, public Render::AudioGroupControlState {
 public:
  GroupStandIn() : EffectBase(L"group", kControl, kAudio, kAudio, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<GroupStandIn>(); }
};

// A registry for the items' movements, and an audio context of an object from frame 30 to 90 of a 30 fps scene.
class AudioEffects : public ::testing::Test {
 protected:
  AudioEffects() { Effect::EffectService::setCatalogue({}); }
  Render::AudioRenderContext& at(int32_t frame) {
    context.rate = 30;
    context.scale = 1;
    context.objectFrames = {30, 90, {}};
    context.frame = frame;
    context.frameD = frame;
    context.position = Render::FramePosition::calculate(context.objectFrames, frame, frame);
    context.leftGain = context.rightGain = 1.0f;
    return context;
  }

  System::ServiceRef<Setting::SettingService> settings;
  Effect::EffectService registry;
  Render::AudioRenderContext context;
};

TEST_F(AudioEffects, VolumeAndBalanceLowerOneSideAndMultiplyTogether) {
  struct Case {
    double volume, balance;
    float left, right;
  } cases[] = {
      {100, 0, 1, 1}, {0, 0, 0, 0}, {1000, 0, 10, 10}, {50, 100, 0, 0.5f}, {100, -100, 1, 0}, {200, 25, 1.5f, 2},
  };
  Effect::AudioVolume volume;
  for (const auto& c : cases) {
    volume.volume.setValueAt(c.volume, 0);
    volume.balance.setValueAt(c.balance, 0);
    Holder result;
    Holder samples = block({{0.25f}, {0.5f}});
    volume.filterAudio(result, at(40), std::move(samples));
    EXPECT_FLOAT_EQ(context.leftGain, c.left);
    EXPECT_FLOAT_EQ(context.rightGain, c.right);
    EXPECT_EQ(channel(*result, 0)[0], 0.25f);  // the samples pass unchanged
  }
  // A volume filter and the output multiply.
  Effect::AudioOutput output;
  output.volume.setValueAt(50, 0);
  volume.volume.setValueAt(300, 0);
  volume.balance.setValueAt(0, 0);
  Holder samples = block({{0.5f, 1.0f}, {0.25f, -1.0f}});
  Holder passed;
  volume.filterAudio(passed, at(40), std::move(samples));
  Media::AudioBuffer frame;
  frame.allocate(2, 2);
  frame.clear();
  output.outputAudio(context, frame, passed);
  EXPECT_FLOAT_EQ(channel(frame, 0)[0], 0.75f);
  EXPECT_FLOAT_EQ(channel(frame, 1)[1], -1.5f);  // not clamped
}

// The gain ramps over the frame from its value at the first sample to its value after the last, so the frames
// join; it starts at 0 on the first frame and reaches 0 on the end frame.
TEST_F(AudioEffects, FadeRampsAcrossEachFrame) {
  Effect::AudioFadeFilter fade;  // 0.5 s in and out: 15 frames at 30 fps
  const int32_t n = 10;
  for (int32_t frame : {30, 31, 44, 45, 60, 75, 76, 89, 90}) {
    SCOPED_TRACE(frame);
    Holder result;
    fade.filterAudio(result, at(frame), block({std::vector<float>(n, 1.0f), std::vector<float>(n, -2.0f)}));
    const auto ramp = Effect::AudioFadeFilter::rampAt(at(frame), 0.5, 0.5);
    const double t = (frame - 30) / 30.0, r = 2.0 - t;
    const double expectFirst = std::min({1.0, t / 0.5, r / 0.5});
    EXPECT_NEAR(ramp.first, expectFirst, 1e-6);
    const auto left = channel(*result, 0), right = channel(*result, 1);
    for (int32_t k = 0; k < n; ++k) {
      const float gain = ramp.first + (ramp.after - ramp.first) * k / n;
      EXPECT_NEAR(left[k], gain, 1e-6);
      EXPECT_NEAR(right[k], -2 * gain, 1e-6);
    }
    if (frame < 90) {
      EXPECT_NEAR(ramp.after, Effect::AudioFadeFilter::rampAt(at(frame + 1), 0.5, 0.5).first, 1e-6);
    }
  }
  EXPECT_EQ(Effect::AudioFadeFilter::rampAt(at(30), 0.5, 0.5).first, 0.0f);
  EXPECT_EQ(Effect::AudioFadeFilter::rampAt(at(90), 0.5, 0.5).first, 0.0f);
  // No fade at all, and a fade-in longer than the object that never reaches full gain.
  EXPECT_EQ(Effect::AudioFadeFilter::rampAt(at(30), 0, 0).first, 1.0f);
  EXPECT_LT(Effect::AudioFadeFilter::rampAt(at(90), 10, 0).after, 1.0f);
  // A mono block is ramped once.
  Holder mono;
  fade.filterAudio(mono, at(30), block({std::vector<float>(n, 1.0f)}));
  EXPECT_NEAR(channel(*mono, 0)[5], 0.5 * (1.0 / 30) / 0.5, 1e-6);
}

TEST_F(AudioEffects, MonoAddsTheWeightedChannels) {
  struct Case {
    double ratio;
    float left, right;
  } cases[] = {{0, 0.75f, 0.75f}, {-100, 0.5f, 0.5f}, {100, 0.25f, 0.25f}, {50, 0.5f, 0.5f}};
  Effect::AudioMonoFilter mono;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    mono.ratio.setValueAt(c.ratio, 0);
    Holder result;
    mono.filterAudio(result, at(40), block({std::vector<float>(11, 0.5f), std::vector<float>(11, 0.25f)}));
    EXPECT_FLOAT_EQ(channel(*result, 0)[10], c.left);
    EXPECT_FLOAT_EQ(channel(*result, 1)[10], c.right);
  }
  mono.ratio.setValueAt(-50, 0);
  Holder single;
  mono.filterAudio(single, at(40), block({{0.5f}}));
  EXPECT_FLOAT_EQ(channel(*single, 0)[0], 0.75f);  // (1 + 0.5) x the one channel
}

TEST_F(AudioEffects, MixingMapsChannelsAndStopsAtTheShorterBuffer) {
  Effect::AudioOutput output;
  output.balance.setValueAt(50, 0);  // left at half
  Media::AudioBuffer mono;
  mono.allocate(3, 1);
  mono.clear();
  Holder stereo = block({{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}});
  output.outputAudio(at(40), mono, stereo);
  EXPECT_EQ(channel(mono, 0), (std::vector<float>{2.5f, 2.5f, 2.5f}));  // 0.5 x 1 + 1 x 2

  Media::AudioBuffer frame;
  frame.allocate(4, 2);
  frame.clear();
  Holder single = block({{1, 1}});
  output.outputAudio(at(40), frame, single);
  EXPECT_EQ(channel(frame, 0), (std::vector<float>{0.5f, 0.5f, 0, 0}));
  EXPECT_EQ(channel(frame, 1), (std::vector<float>{1, 1, 0, 0}));

  // A group control in force multiplies its gains in; the movie output has no balance.
  auto group = std::make_shared<Edit::Object>(0, 100, 0);
  auto control = std::make_shared<GroupStandIn>();
  control->leftGain = 0.5f;
  control->rightGain = 4.0f;
  group->effects.push_back(control);
  Effect::MovieOutput movie;
  movie.volume.setValueAt(200, 0);
  frame.clear();
  at(40).groupControl = group;
  Holder pair = block({{1}, {1}});
  movie.outputAudio(context, frame, pair);
  EXPECT_FLOAT_EQ(channel(frame, 0)[0], 1.0f);
  EXPECT_FLOAT_EQ(channel(frame, 1)[0], 8.0f);
  context.groupControl.reset();
}

}  // namespace
