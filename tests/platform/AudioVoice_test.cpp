/*
 * Checks that a voice created on an opened output plays queued buffers only after start, counts
 * every frame it played, and drops its queue on a flush while stopped. The order matters: the
 * system opens first, then the output, then the voice is created on that output. The test also
 * expects the dummy driver to be the one in use.
 */
#include "platform/audio/AudioVoice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSystem.h"

namespace {

// Polls every 5 ms until no buffers remain queued, and returns false once the limit passes, so a
// stalled voice fails the test instead of hanging it.
bool waitUntilPlayed(const Platform::AudioVoice& voice, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (voice.buffersQueued() > 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

TEST(AudioVoice, PlaysQueuedBuffersOnTheDummyDriver) {
  Platform::AudioSystem system;
  ASSERT_TRUE(system.open()) << Platform::AudioSystem::lastError();
  EXPECT_EQ(Platform::AudioSystem::driverName(), "dummy");
  Platform::AudioOutput output;
  ASSERT_TRUE(output.open()) << Platform::AudioSystem::lastError();
  EXPECT_GT(output.sampleRate(), 0);

  Platform::AudioVoice voice;
  ASSERT_TRUE(voice.create(output, 44100));
  // These are interleaved pairs of floats, two per frame. That makes 4410 frames, a tenth of a
  // second at 44100, and 2205 frames, which is why 4410 + 2205 frames are expected after playback.
  std::vector<float> first(4410 * 2, 0.25f), second(2205 * 2, -0.25f);
  ASSERT_TRUE(voice.submit(first.data(), first.size() * sizeof(float)));
  ASSERT_TRUE(voice.submit(second.data(), second.size() * sizeof(float)));
  EXPECT_EQ(voice.buffersQueued(), 2);
  // A stopped voice takes nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(voice.framesPlayed(), 0u);

  voice.start();
  EXPECT_TRUE(waitUntilPlayed(voice, std::chrono::seconds(5)));
  EXPECT_EQ(voice.framesPlayed(), 4410u + 2205u);

  // A stopped voice's flush drops everything; a partial frame is refused.
  voice.stop();
  ASSERT_TRUE(voice.submit(first.data(), first.size() * sizeof(float)));
  voice.flush();
  EXPECT_EQ(voice.buffersQueued(), 0);
  // 12 bytes are three floats, one and a half frames, so the size is not a whole number of frames.
  EXPECT_FALSE(voice.submit(first.data(), 12));
}
