/*
 * Tests the spectrum analysis of Media::AudioBuffer. getFourier returns 1024 magnitude bins of a
 * 2048-sample window, scaled by 48 and clamped to 32767, and getSpectrum folds those bins into a
 * requested number of bands. Helpers build mono or stereo buffers from generated sines, a fixed
 * pseudo-random signal or concatenations. Each test fills a buffer and compares the two calls
 * against values worked out from the window size. Between them, the tests pin down how channels
 * are combined, how short or ragged buffers wrap into whole windows, the limits on band counts and
 * saturation at the top of the scale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "media/audio/AudioBuffer.h"

namespace {

// amplitude * sin(2 pi * cycles * i / 2048): exactly periodic in a 2048-sample window.
std::vector<float> sine(int32_t n, double cycles, double amplitude) {
  std::vector<float> out(n);
  for (int32_t i = 0; i < n; ++i)
    out[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * cycles * i / 2048));
  return out;
}

// A deterministic, spread-out test signal.
std::vector<float> noise(int32_t n) {
  std::vector<float> out(n);
  // A fixed seed makes every call return the same samples, so tests can compare results with exact
  // equality.
  uint32_t state = 12345;
  for (auto& v : out) {
    // A linear congruential step; unsigned arithmetic wraps modulo 2^32 by the language's rules.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 lie in [0, 1), so each sample lies in [-0.5, 0.5).
    v = static_cast<float>(state >> 8) / float(1 << 24) - 0.5f;
  }
  return out;
}

Media::AudioBuffer mono(const std::vector<float>& samples) {
  Media::AudioBuffer buffer;
  // The buffer is allocated for the sample count before copying, so channel 0 has room for every
  // sample.
  buffer.allocate(static_cast<int32_t>(samples.size()), 1);
  std::copy(samples.begin(), samples.end(), buffer.getChannelData(0));
  return buffer;
}

Media::AudioBuffer stereo(const std::vector<float>& left, const std::vector<float>& right) {
  Media::AudioBuffer buffer;
  // The frame count comes from left alone, so right is expected to be the same length.
  buffer.allocate(static_cast<int32_t>(left.size()), 2);
  std::copy(left.begin(), left.end(), buffer.getChannelData(0));
  std::copy(right.begin(), right.end(), buffer.getChannelData(1));
  return buffer;
}

// a is taken by value, so the caller's vector is left unchanged.
std::vector<float> concat(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Returns the first index of the largest value, so ties go to the lowest band; an empty vector
// gives 0.
size_t argmax(const std::vector<float>& v) { return std::max_element(v.begin(), v.end()) - v.begin(); }

}  // namespace

TEST(AudioAnalysis, NothingToHearGivesZeros) {
  Media::AudioBuffer empty;
  // A buffer that was never allocated still answers with the requested count of zeros, and with
  // 1024 zero bins.
  EXPECT_EQ(empty.getSpectrum(10), std::vector<float>(10, 0.0f));
  EXPECT_EQ(empty.getFourier(), std::vector<float>(1024, 0.0f));
  // Two channels of zero frames behave like no buffer at all.
  empty.allocate(0, 2);
  EXPECT_EQ(empty.getFourier(), std::vector<float>(1024, 0.0f));

  // Silence, and a constant offset (which lies below the lowest band), in several band layouts.
  for (float level : {0.0f, 0.5f}) {
    // The constant 0.5 lands only in bin 0, which no band covers, so every layout from 1 to 1024
    // bands must read 0.
    Media::AudioBuffer flat = stereo(std::vector<float>(1600, level), std::vector<float>(1600, level));
    for (int32_t count : {1, 10, 100, 512, 700, 1024})
      EXPECT_EQ(flat.getSpectrum(count), std::vector<float>(count, 0.0f)) << count;
  }
}

TEST(AudioAnalysis, BandCountsAreLimited) {
  Media::AudioBuffer buffer = mono(noise(3000));
  // Requests above 1024 are cut to 1024, and zero or negative requests give an empty vector.
  for (auto [asked, given] : {std::pair{1, 1},
                              {10, 10},
                              {16, 16},
                              {128, 128},
                              {512, 512},
                              {513, 513},
                              {1024, 1024},
                              {2000, 1024},
                              {0, 0},
                              {-5, 0}}) {
    std::vector<float> levels = buffer.getSpectrum(asked);
    ASSERT_EQ(levels.size(), size_t(given)) << asked;
    for (float level : levels) {
      EXPECT_GE(level, 0.0f);
      EXPECT_LE(level, 32767.0f);
    }
  }
}

TEST(AudioAnalysis, FourierOfASinePeaksAtItsBin) {
  std::vector<float> full = mono(sine(2048, 64, 1.0)).getFourier();
  // A full-scale sine over 2048 samples gives a bin of 2048 / 2 = 1024, and 1024 * 48 = 49152
  // exceeds 32767, so the bin reads exactly the clamp.
  EXPECT_EQ(full[64], 32767.0f);  // 1024 * 48 before the clamp
  for (size_t k = 0; k < full.size(); ++k)
    if (k != 64) {
      EXPECT_LT(full[k], 1.0f) << k;
    }

  // Unclamped cases: amplitude 0.25 gives 256 * 48 = 12288, and amplitude 0.1 gives 102.4 * 48 =
  // 4915.2.
  EXPECT_NEAR(mono(sine(2048, 64, 0.25)).getFourier()[64], 256 * 48, 1.0);
  EXPECT_NEAR(mono(sine(2048, 300, 0.1)).getFourier()[300], 102.4 * 48, 1.0);
}

TEST(AudioAnalysis, FourierHearsTheMeanOfTheChannels) {
  // A stereo constant (0.006, 0.002) is a mono 0.004: bin 0 holds 2048 * 0.004.
  std::vector<float> out = stereo(std::vector<float>(2048, 0.006f), std::vector<float>(2048, 0.002f)).getFourier();
  // At bin 0 the whole sum counts (no halving): 2048 * 0.004 = 8.192, times 48 is about 393.2.
  EXPECT_NEAR(out[0], 2048 * 0.004 * 48, 0.1);
  // A 0.5 sine on the left with silence on the right averages to a 0.25 sine: 256 * 48 = 12288.
  out = stereo(sine(2048, 64, 0.5), std::vector<float>(2048, 0.0f)).getFourier();
  EXPECT_NEAR(out[64], 0.25 * 1024 * 48, 1.0);
}

TEST(AudioAnalysis, WindowsWrapCyclically) {
  // 1600 samples are analysed as one window: the samples, then their first 448 again.
  std::vector<float> shortSignal = noise(1600);
  // 1600 + 448 = 2048, exactly one window.
  std::vector<float> filled = concat(shortSignal, std::vector<float>(shortSignal.begin(), shortSignal.begin() + 448));
  EXPECT_EQ(mono(shortSignal).getFourier(), mono(filled).getFourier());
  EXPECT_EQ(mono(shortSignal).getSpectrum(100), mono(filled).getSpectrum(100));

  // The Fourier result is the last window's, which wraps to the start of a longer buffer.
  std::vector<float> longSignal = noise(5000);
  // 5000 samples give windows at 0, 2048 and 4096; the last has 904 samples, and 1144 from the
  // start complete it to 2048.
  std::vector<float> last(longSignal.begin() + 4096, longSignal.end());
  last.insert(last.end(), longSignal.begin(), longSignal.begin() + 1144);
  EXPECT_EQ(mono(longSignal).getFourier(), mono(last).getFourier());
}

TEST(AudioAnalysis, SpectrumPeakFollowsTheFrequency) {
  size_t previous = 0;
  // Rising frequencies must move the peak to strictly higher bands.
  for (double cycles : {20.0, 64.0, 200.0, 600.0}) {
    std::vector<float> levels = mono(sine(2048, cycles, 0.05)).getSpectrum(64);
    size_t peak = argmax(levels);
    EXPECT_GT(levels[peak], 0.0f);
    EXPECT_GT(peak, previous) << cycles;
    for (size_t j = 0; j < levels.size(); ++j)
      if (j + 6 < peak || j > peak + 6) {
        EXPECT_EQ(levels[j], 0.0f) << cycles << " band " << j;
      }
    previous = peak;
  }
  // Louder is higher, up to the 16-bit scale's top.
  float previousLevel = 0.0f;
  // Amplitudes 0.01, 0.1 and 1.0 must give strictly rising peak levels.
  for (double amplitude : {0.01, 0.1, 1.0}) {
    std::vector<float> levels = mono(sine(2048, 64, amplitude)).getSpectrum(10);
    float level = *std::max_element(levels.begin(), levels.end());
    EXPECT_GT(level, previousLevel) << amplitude;
    previousLevel = level;
  }
  std::vector<float> loudNoise = noise(2048);
  // Scaling by 1000 saturates every bin, so each band up to 512 reads the clamp.
  for (float& v : loudNoise) v *= 1000.0f;
  for (int32_t count : {10, 100, 512})
    EXPECT_EQ(mono(loudNoise).getSpectrum(count), std::vector<float>(count, 32767.0f));
  // Above 512 bands the top ones lean towards the silent band past the end.
  std::vector<float> fine = mono(loudNoise).getSpectrum(1024);
  // Only the first 1000 of 1024 bands must be saturated; the very top band must fall below the
  // clamp.
  EXPECT_EQ(std::vector<float>(fine.begin(), fine.begin() + 1000), std::vector<float>(1000, 32767.0f));
  EXPECT_LT(fine[1023], 32767.0f);
}

TEST(AudioAnalysis, SpectrumTakesTheLouderChannelAndWindow) {
  std::vector<float> x = sine(1600, 37, 0.2);
  std::vector<float> silence(1600, 0.0f);
  std::vector<float> alone = mono(x).getSpectrum(200);
  // A silent second channel, on either side, or an identical one leaves the result unchanged, so a
  // band reads the louder channel, not the mean that getFourier uses.
  EXPECT_EQ(stereo(x, silence).getSpectrum(200), alone);
  EXPECT_EQ(stereo(silence, x).getSpectrum(200), alone);
  EXPECT_EQ(stereo(x, x).getSpectrum(200), alone);

  std::vector<float> low = sine(2048, 30, 0.05), high = sine(2048, 300, 0.05);
  std::vector<float> lowLevels = mono(low).getSpectrum(128), highLevels = mono(high).getSpectrum(128);
  // 4096 samples form two windows, low then high. Each band must be at least the louder of the two
  // windows measured alone, and exactly equal to it at each window's own peak.
  std::vector<float> both = mono(concat(low, high)).getSpectrum(128);
  for (size_t j = 0; j < both.size(); ++j) EXPECT_GE(both[j], std::max(lowLevels[j], highLevels[j])) << j;
  EXPECT_EQ(both[argmax(lowLevels)], lowLevels[argmax(lowLevels)]);
  EXPECT_EQ(both[argmax(highLevels)], highLevels[argmax(highLevels)]);
}

TEST(AudioAnalysis, FewBandsCoverTheWholeRange) {
  // Up to 15 bands are unsmoothed maxima of the internal bands, so every layout has the same loudest level,
  // the top frequencies included.
  for (double cycles : {10.0, 700.0, 1000.0}) {
    Media::AudioBuffer buffer = mono(sine(2048, cycles, 0.05));
    // A single band is the largest internal band.
    float loudest = buffer.getSpectrum(1)[0];
    EXPECT_GT(loudest, 0.0f) << cycles;
    // Counts 2 to 15 must keep that same maximum, including 1000 cycles near the top bin 1023.
    for (int32_t count = 2; count <= 15; ++count) {
      std::vector<float> levels = buffer.getSpectrum(count);
      EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), loudest) << cycles << " " << count;
    }
  }
}
