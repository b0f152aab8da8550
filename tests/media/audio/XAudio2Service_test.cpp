/*
 * Tests Media::XAudio2Service on SDL audio drivers chosen through SDL_AUDIODRIVER. The disk driver
 * writes played samples to the file named by SDL_DISKAUDIOFILE, the dummy driver accepts them, and
 * an unknown name makes engine creation fail. Each test follows the call order createPlayer,
 * submitBuffer, play, then releasePlayedBuffers or clearBuffer and releasePlayer. Between calls it
 * checks the service's queue, queuedBytes, voice pointers and log lines.
 */
#include "media/audio/XAudio2Service.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioVoice.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

using Media::XAudio2Service;

namespace {

// Frames of interleaved stereo float take 2 * 4 = 8 bytes each, so samples must hold 2 * frames
// floats.
std::unique_ptr<System::AlignedBuffer> blockOf(const float* samples, uint32_t frames) {
  auto block = std::make_unique<System::AlignedBuffer>();
  block->allocMemory(frames * 8);
  std::memcpy(block->data, samples, frames * 8);
  return block;
}

// Counts exact text matches, so a line logged twice is told apart from one logged once.
int countRecords(const kvtest::LogCapture& log, const std::string& text) {
  int n = 0;
  for (const auto& r : log.records())
    if (r.text == text) ++n;
  return n;
}

}  // namespace

TEST(XAudio2Service, SecondOfSineArrivesWholeOnTheDiskDriver) {
  kvtest::TempDir dir;
  std::string file = dir.file("out.raw");
  // The driver is read from the environment, so it is set before the service is created.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  std::vector<float> sine(48000 * 2);
  for (size_t i = 0; i < 48000; ++i) {
    // The right channel is the negated left one, so swapped or mixed channels fail the comparison.
    float v = static_cast<float>(0.5 * std::cos(2 * M_PI * 440.0 * static_cast<double>(i) / 48000.0));
    sine[i * 2] = v;
    sine[i * 2 + 1] = -v;
  }
  {
    XAudio2Service service;
    service.createPlayer(48000);
    ASSERT_TRUE(service.sourceVoice);
    ASSERT_EQ(service.masteringVoice->sampleRate(), 48000);
    // 30 blocks of 1600 frames make 48000 frames; queuedBytes is 48000 * 8 = 384000.
    for (uint32_t frame = 0; frame < 48000; frame += 1600) service.submitBuffer(blockOf(&sine[frame * 2], 1600));
    EXPECT_EQ(service.queue.size(), 30u);
    EXPECT_EQ(service.queuedBytes, 48000u * 8);
    service.play();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms with a 10 s deadline; releasePlayedBuffers takes finished blocks off the
    // queue, so the queue drains as playback proceeds.
    while (!service.queue.empty() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      service.releasePlayedBuffers();
    }
    EXPECT_TRUE(service.queue.empty());
    EXPECT_EQ(service.queuedBytes, 0u);
    // The pause and the destruction at the end of the scope both come before the file is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string raw = kvtest::readFile(file);
  std::vector<float> written(raw.size() / sizeof(float));
  std::memcpy(written.data(), raw.data(), written.size() * sizeof(float));
  // The first written value, 0.5 * cos(0) = 0.5, locates where the sound starts in the file.
  auto first = std::find(written.begin(), written.end(), sine[0]);
  ASSERT_NE(first, written.end());
  size_t start = static_cast<size_t>(first - written.begin());
  ASSERT_GE(written.size() - start, sine.size());
  EXPECT_TRUE(std::equal(sine.begin(), sine.end(), written.begin() + static_cast<std::ptrdiff_t>(start)));
  // An even start means the sound begins on a whole stereo frame.
  EXPECT_EQ(start % 2, 0u);
}

TEST(XAudio2Service, VoicesAreMadeOnceAndOperationsFollowTheirRules) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  kvtest::LogCapture log;
  XAudio2Service service;
  service.setVolume(50);  // no voice yet: nothing happens
  service.createPlayer(44100);
  ASSERT_TRUE(service.sourceVoice);
  Platform::AudioVoice* voice = service.sourceVoice.get();
  // Repeated createPlayer calls keep the same voice; a new rate reconfigures it in place.
  service.createPlayer(44100);
  EXPECT_EQ(service.sourceVoice.get(), voice);
  service.createPlayer(32000);
  EXPECT_EQ(service.sourceVoice.get(), voice);
  EXPECT_EQ(service.sampleRate, 32000u);
  EXPECT_EQ(voice->sampleRate(), 32000);

  // Volume is a percentage clamped to the 0..1 range: 150 gives 1.0 and -5 gives 0.0.
  service.setVolume(150);
  EXPECT_EQ(voice->volume(), 1.0f);
  service.setVolume(-5);
  EXPECT_EQ(voice->volume(), 0.0f);

  service.play();
  // A second play while already playing logs nothing more.
  service.play();
  EXPECT_EQ(countRecords(log, "start audio player"), 1);
  EXPECT_TRUE(voice->isStarted());

  std::vector<float> silence(32000 * 2);
  service.stop();
  service.submitBuffer(blockOf(silence.data(), 32000));
  service.submitBuffer(blockOf(silence.data(), 16000));
  // (32000 + 16000) frames * 8 bytes = 384000 bytes queued.
  EXPECT_EQ(service.queuedBytes, 48000u * 8);
  // A block the voice refuses does not stay queued.
  auto odd = std::make_unique<System::AlignedBuffer>();
  // 12 bytes is no whole number of 8-byte frames; the voice refuses it, submitBuffer throws, and
  // the queue stays at two blocks.
  odd->allocMemory(12);
  EXPECT_THROW(service.submitBuffer(std::move(odd)), std::runtime_error);
  EXPECT_EQ(service.queue.size(), 2u);
  service.clearBuffer();
  EXPECT_EQ(service.queuedBytes, 0u);
  EXPECT_TRUE(service.queue.empty());
  EXPECT_EQ(voice->buffersQueued(), 0);
  EXPECT_EQ(countRecords(log, "stop audio player"), 1);

  // Releasing the player drops both voices but keeps the engine.
  service.releasePlayer();
  EXPECT_FALSE(service.sourceVoice);
  EXPECT_FALSE(service.masteringVoice);
  EXPECT_TRUE(service.engine);
  service.play();  // without voices nothing happens
  EXPECT_FALSE(service.playing);
}

TEST(XAudio2Service, NoDeviceMeansOneWarningAndSilence) {
  setenv("SDL_AUDIODRIVER", "korvane2-no-such-driver", 1);
  kvtest::LogCapture log;
  XAudio2Service service;
  service.createPlayer(48000);
  // Each createPlayer retries initialisation and logs its failure again, so two calls give two
  // records.
  service.createPlayer(48000);
  EXPECT_EQ(countRecords(log, "audio player initialize failed."), 2);
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "XAudio2Create() failed in Media::XAudio2Service::initialize() "
                           "[Unspecified error] (HRESULT: 0x80004005)"));
  EXPECT_FALSE(service.sourceVoice);
  EXPECT_FALSE(service.engine);
  // Without an engine these calls return without queuing anything.
  service.play();
  service.setVolume(10);
  service.submitBuffer(std::make_unique<System::AlignedBuffer>());
  EXPECT_TRUE(service.queue.empty());
}
