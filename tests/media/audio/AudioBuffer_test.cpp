/*
 * Tests the audio buffers. `AudioBuffer` keeps float channels in two 32-byte-aligned blocks.
 * `AudioBlockBuffer` splits an interleaved PCM16 or float block into those channels, and
 * `convertTo` writes them back interleaved into a `RawAudioBuffer`. The helpers build raw blocks
 * from typed vectors, a stereo buffer from two channel vectors, and an empty target. Other helpers
 * read a block back as typed values and catch exception text so that substring matchers can check
 * it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/AudioBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "media/audio/RawAudioBuffer.h"

using testing::HasSubstr;

namespace {

// Leaves `samples` unset: `AudioBlockBuffer` takes its count from the byte size, as the float
// stereo test shows.
template <class T>
Media::RawAudioBlockBuffer rawBlock(int32_t format, int32_t bits, int32_t channels, const std::vector<T>& values) {
  Media::RawAudioBlockBuffer raw;
  raw.format = format;
  raw.bits = bits;
  raw.channels = channels;
  raw.data.allocMemory(static_cast<uint32_t>(values.size() * sizeof(T)));
  // The copy is skipped for an empty vector, whose `data()` may be null.
  if (!values.empty()) std::memcpy(raw.data.data, values.data(), values.size() * sizeof(T));
  return raw;
}

Media::AudioBuffer stereo(const std::vector<float>& left, const std::vector<float>& right) {
  Media::AudioBuffer buffer;
  buffer.allocate(static_cast<int32_t>(left.size()), 2);
  std::copy(left.begin(), left.end(), buffer.getChannelData(0));
  std::copy(right.begin(), right.end(), buffer.getChannelData(1));
  return buffer;
}

// Block align is the bytes of one frame, e.g. 2 channels × 16 bits / 8 = 4; `convertTo` checks it
// against the format.
Media::RawAudioBuffer target(int32_t format, int32_t bits, int32_t channels) {
  Media::RawAudioBuffer raw;
  raw.format = format;
  raw.bits = bits;
  raw.channels = channels;
  raw.blockAlign = channels * bits / 8;
  return raw;
}

template <class T>
std::vector<T> contents(const System::AlignedBuffer& block) {
  // Only whole elements are read: `size / sizeof(T)`, so trailing bytes are dropped.
  return std::vector<T>(block.as<const T>(), block.as<const T>() + block.size / sizeof(T));
}

// Returns `what()` of any `std::exception`, or a marker text when nothing was thrown, so a failed
// match shows what happened.
template <class F>
std::string errorText(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no exception)";
}

bool aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 32 == 0; }

}  // namespace

TEST(AudioBuffer, AllocateSizesArraysAndReusesCapacity) {
  Media::AudioBuffer buffer;
  buffer.allocate(100, 2);
  EXPECT_EQ(buffer.samples, 100);
  EXPECT_EQ(buffer.channels, 2);
  for (const System::AlignedBuffer* block : {&buffer.buffer0, &buffer.buffer1}) {
    // 100 float samples are 400 bytes; 400 rounded up to a multiple of 32 gives the capacity of
    // 416.
    EXPECT_EQ(block->size, 400u);
    EXPECT_EQ(block->capacity, 416u);
    EXPECT_TRUE(aligned(block->data));
  }
  EXPECT_EQ(buffer.getChannelData(0), buffer.buffer0.data);
  EXPECT_EQ(buffer.getChannelData(1), buffer.buffer1.data);

  // Going down to one channel must keep `buffer1`'s allocation (size 10 × 4 = 40, capacity still
  // 416) and free `buffer0`. Both channel pointers then point at the same data.
  void* kept = buffer.buffer1.data;
  buffer.allocate(10, 1);
  EXPECT_EQ(buffer.buffer1.data, kept);
  EXPECT_EQ(buffer.buffer1.capacity, 416u);
  EXPECT_EQ(buffer.buffer1.size, 40u);
  EXPECT_EQ(buffer.buffer0.data, nullptr);
  EXPECT_EQ(buffer.getChannelData(0), buffer.getChannelData(1));

  buffer.allocate(0, 2);
  EXPECT_EQ(buffer.samples, 0);
  EXPECT_EQ(buffer.buffer0.size, 0u);

  // Rejected cases are a negative count, 0 or 3 channels, and 2^30 samples, which at 4 bytes each
  // is 2^32 bytes.
  for (auto [samples, channels] : {std::pair{-1, 2}, {10, 0}, {10, 3}, {0x40000000, 2}})
    EXPECT_THAT(errorText([&] { buffer.allocate(samples, channels); }), HasSubstr("invalid audio buffer size."))
        << samples << " " << channels;
}

TEST(AudioBuffer, ClearFromZeroesTheTailOfEveryChannel) {
  Media::AudioBuffer buffer = stereo(std::vector<float>(10, 1.0f), std::vector<float>(10, -1.0f));
  // A start at or past the sample count (10 or 11 of 10) must change nothing.
  buffer.clearFrom(10);
  buffer.clearFrom(11);
  EXPECT_EQ(contents<float>(buffer.buffer0), std::vector<float>(10, 1.0f));
  buffer.clearFrom(7);
  EXPECT_EQ(contents<float>(buffer.buffer0), (std::vector<float>{1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(contents<float>(buffer.buffer1), (std::vector<float>{-1, -1, -1, -1, -1, -1, -1, 0, 0, 0}));
  buffer.clear();
  EXPECT_EQ(contents<float>(buffer.buffer0), std::vector<float>(10, 0.0f));
  EXPECT_EQ(contents<float>(buffer.buffer1), std::vector<float>(10, 0.0f));
}

TEST(AudioBuffer, FreedBufferKeepsCountsAndStaysUsable) {
  Media::AudioBuffer buffer = stereo({0.5f, 0.5f}, {0.5f, 0.5f});
  // Freeing drops the blocks but keeps `samples` at 2. Clearing, converting (giving 0 samples),
  // the 1024-value Fourier result and the spectrum must still work and read as zeros.
  buffer.freeMemory();
  EXPECT_EQ(buffer.samples, 2);
  EXPECT_EQ(buffer.buffer1.data, nullptr);
  EXPECT_EQ(buffer.buffer0.capacity, 0u);
  buffer.clear();
  Media::RawAudioBuffer raw = target(Media::kWaveFormatPcm, 16, 2);
  buffer.convertTo(raw);
  EXPECT_EQ(raw.samples, 0);
  EXPECT_EQ(buffer.getFourier(), std::vector<float>(1024, 0.0f));
  EXPECT_EQ(buffer.getSpectrum(8), std::vector<float>(8, 0.0f));
}

TEST(AudioBlockBuffer, FloatStereoSplitsLeftIntoChannelZero) {
  std::vector<float> interleaved(200);
  for (size_t i = 0; i < interleaved.size(); ++i) interleaved[i] = static_cast<float>(i) / 1000;
  Media::RawAudioBlockBuffer raw = rawBlock(Media::kWaveFormatIeeeFloat, 32, 2, interleaved);
  // Ignored: 200 floats × 4 bytes / (2 channels × 4 bytes) = 100 frames.
  raw.samples = 7;  // the count comes from the byte size
  auto block = Media::AudioBlockBuffer::create(raw);
  ASSERT_EQ(block->samples, 100);
  EXPECT_EQ(block->channels, 2);
  EXPECT_EQ(block->getChannelData(0)[0], 0.0f);
  // Interleaved index 1 (1/1000) is the first right sample.
  EXPECT_EQ(block->getChannelData(1)[0], 0.001f);
  EXPECT_EQ(block->getChannelData(0)[99], 0.198f);
  EXPECT_EQ(block->getChannelData(1)[99], 0.199f);
  EXPECT_EQ(static_cast<const void*>(block->getChannelData(1)), block->buffer1.data);

  // 803 bytes / 8 per frame = 100 frames, with 3 bytes left over.
  raw.data.size = 803;  // a partial frame at the end is left out
  EXPECT_EQ(Media::AudioBlockBuffer(raw).samples, 100);
}

TEST(AudioBlockBuffer, Pcm16StereoScalesByTwoToTheMinus15) {
  // Each value is divided by 32768: -32768 → -1, 16384 → 0.5, -1 → -1/32768.
  auto block =
      Media::AudioBlockBuffer::create(rawBlock<int16_t>(Media::kWaveFormatPcm, 16, 2, {-32768, 32767, 16384, -1}));
  ASSERT_EQ(block->samples, 2);
  EXPECT_EQ(block->getChannelData(0)[0], -1.0f);
  EXPECT_EQ(block->getChannelData(1)[0], 32767.0f / 32768.0f);
  EXPECT_EQ(block->getChannelData(0)[1], 0.5f);
  EXPECT_EQ(block->getChannelData(1)[1], -1.0f / 32768.0f);
}

TEST(AudioBlockBuffer, UnsupportedSourcesThrowWithTheirFormat) {
  struct Case {
    int32_t format, bits, channels;
    const char* note;
  } cases[] = {
      {1, 16, 1, "format=1 bit=16 channel=1"}, {1, 8, 2, "format=1 bit=8 channel=2"},
      {1, 24, 2, "format=1 bit=24 channel=2"}, {1, 32, 2, "format=1 bit=32 channel=2"},
      {3, 32, 6, "format=3 bit=32 channel=6"}, {3, 64, 2, "format=3 bit=64 channel=2"},
      {2, 16, 2, "format=2 bit=16 channel=2"},
  };
  // Each case is a combination the constructor rejects; its message must carry the combination and
  // the constructor's name.
  for (const auto& c : cases) {
    std::string text = errorText([&] {
      Media::AudioBlockBuffer(rawBlock<int16_t>(c.format, c.bits, c.channels, {0, 0}));
    });
    EXPECT_THAT(text, HasSubstr("invalid convert audio format."));
    EXPECT_THAT(text, HasSubstr(c.note));
    EXPECT_THAT(text, HasSubstr("Media::AudioBlockBuffer::AudioBlockBuffer"));
  }
}

TEST(AudioBuffer, ConvertToPcm16RoundsHalfToEvenAndSaturates) {
  // `step` is one PCM16 unit. 0.5 step rounds to 0, and 1.5 and 2.5 steps both round to 2 (half to
  // even). 2.0 and infinity saturate, and NaN gives 0.
  const float step = 1.0f / 32768.0f;
  // The right channel holds the negated value.
  struct Case {
    float in;
    int16_t left, right;
  } cases[] = {
      {1.0f, 32767, -32768},     {-1.0f, -32768, 32767}, {0.5f * step, 0, 0},   {1.5f * step, 2, -2},
      {2.5f * step, 2, -2},      {0.25f, 8192, -8192},   {2.0f, 32767, -32768}, {NAN, 0, 0},
      {INFINITY, 32767, -32768},
  };
  std::vector<float> left, right;
  for (const auto& c : cases) {
    left.push_back(c.in);
    right.push_back(-c.in);
  }
  Media::AudioBuffer buffer = stereo(left, right);
  Media::RawAudioBuffer raw = target(Media::kWaveFormatPcm, 16, 2);
  buffer.convertTo(raw);
  ASSERT_EQ(raw.samples, static_cast<int32_t>(std::size(cases)));
  // 9 frames × 2 channels × 2 bytes = 36 bytes.
  EXPECT_EQ(raw.data.size, std::size(cases) * 4);
  EXPECT_EQ(raw.data.capacity % 32, 0u);
  std::vector<int16_t> out = contents<int16_t>(raw.data);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(out[2 * i], cases[i].left) << cases[i].in;
    EXPECT_EQ(out[2 * i + 1], cases[i].right) << -cases[i].in;
  }
}

TEST(AudioBuffer, Pcm16RoundTripsEveryValue) {
  std::vector<int16_t> interleaved;
  // The left channel walks every int16 value and the right its complement -1-v, so the round trip
  // covers the whole range, 65536 frames.
  for (int v = -32768; v <= 32767; ++v) {
    interleaved.push_back(static_cast<int16_t>(v));
    interleaved.push_back(static_cast<int16_t>(-1 - v));
  }
  Media::AudioBlockBuffer block(rawBlock(Media::kWaveFormatPcm, 16, 2, interleaved));
  Media::RawAudioBuffer raw = target(Media::kWaveFormatPcm, 16, 2);
  block.convertTo(raw);
  EXPECT_EQ(contents<int16_t>(raw.data), interleaved);
}

TEST(AudioBuffer, FloatRoundTripsAreExact) {
  std::vector<float> interleaved{0.1f, -0.2f, 1.5f, -7.0f, 1e-30f, 0.0f, 0.3f};
  Media::AudioBlockBuffer mono(rawBlock(Media::kWaveFormatIeeeFloat, 32, 1, interleaved));
  Media::RawAudioBuffer monoOut = target(Media::kWaveFormatIeeeFloat, 32, 1);
  mono.convertTo(monoOut);  // a mono source is its own mean
  EXPECT_EQ(contents<float>(monoOut.data), interleaved);

  // Six floats are left: three stereo frames.
  interleaved.pop_back();
  Media::AudioBlockBuffer both(rawBlock(Media::kWaveFormatIeeeFloat, 32, 2, interleaved));
  Media::RawAudioBuffer stereoOut = target(Media::kWaveFormatIeeeFloat, 32, 2);
  both.convertTo(stereoOut);
  EXPECT_EQ(stereoOut.samples, 3);
  EXPECT_EQ(contents<float>(stereoOut.data), interleaved);
}

TEST(AudioBuffer, FloatMonoIsTheMeanOfTheChannels) {
  // Expected means: (0.6+0.6)/2 = 0.6, (1-1)/2 = 0, (0.8+0.4)/2 = 0.6, (1+1)/2 = 1.
  Media::AudioBuffer buffer = stereo({0.6f, 1.0f, 0.8f, 1.0f}, {0.6f, -1.0f, 0.4f, 1.0f});
  Media::RawAudioBuffer raw = target(Media::kWaveFormatIeeeFloat, 32, 1);
  buffer.convertTo(raw);
  EXPECT_EQ(raw.samples, 4);
  EXPECT_EQ(raw.data.size, 16u);
  std::vector<float> out = contents<float>(raw.data);
  EXPECT_FLOAT_EQ(out[0], 0.6f);  // not 1.2: full-scale stereo stays in range
  EXPECT_FLOAT_EQ(out[1], 0.0f);
  EXPECT_FLOAT_EQ(out[2], 0.6f);
  EXPECT_FLOAT_EQ(out[3], 1.0f);
}

TEST(AudioBuffer, ConvertToRejectsOtherTargets) {
  Media::AudioBuffer buffer = stereo({0.1f}, {0.2f});
  struct Case {
    int32_t format, bits, channels;
    const char* note;
  } cases[] = {
      {1, 16, 1, "format = 1, bit = 16, ch = 1"}, {1, 8, 2, "format = 1, bit = 8, ch = 2"},
      {1, 24, 2, "format = 1, bit = 24, ch = 2"}, {3, 64, 2, "format = 3, bit = 64, ch = 2"},
      {3, 32, 6, "format = 3, bit = 32, ch = 6"},
  };
  for (const auto& c : cases) {
    Media::RawAudioBuffer raw = target(c.format, c.bits, c.channels);
    std::string text = errorText([&] { buffer.convertTo(raw); });
    EXPECT_THAT(text, HasSubstr("audio format not supported."));
    EXPECT_THAT(text, HasSubstr(c.note));
    // A rejected target must stay unallocated.
    EXPECT_EQ(raw.data.data, nullptr);
  }
  // A block align smaller than the frame would overrun the data.
  Media::RawAudioBuffer raw = target(Media::kWaveFormatPcm, 16, 2);
  raw.blockAlign = 2;
  EXPECT_THAT(errorText([&] { buffer.convertTo(raw); }), HasSubstr("format = 1, bit = 16, ch = 2, align = 2"));
  EXPECT_EQ(raw.data.data, nullptr);
}

TEST(AudioBuffer, ConvertToReusesTheTargetsCapacity) {
  Media::RawAudioBuffer raw = target(Media::kWaveFormatIeeeFloat, 32, 2);
  // 100 frames × 2 channels × 4 bytes = 800. The later 3-frame conversion (24 bytes) must reuse
  // that allocation without shrinking it.
  stereo(std::vector<float>(100, 0.5f), std::vector<float>(100, 0.25f)).convertTo(raw);
  void* kept = raw.data.data;
  EXPECT_EQ(raw.data.capacity, 800u);
  stereo({0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}).convertTo(raw);
  EXPECT_EQ(raw.data.data, kept);
  EXPECT_EQ(raw.data.capacity, 800u);
  EXPECT_EQ(raw.data.size, 24u);
  EXPECT_EQ(raw.samples, 3);
  // The output is interleaved left, right for each frame.
  EXPECT_EQ(contents<float>(raw.data), (std::vector<float>{0.1f, 0.4f, 0.2f, 0.5f, 0.3f, 0.6f}));
}

TEST(RawAudioBlockBuffer, ClearWritesSilenceOfTheFormat) {
  auto floats = rawBlock<float>(Media::kWaveFormatIeeeFloat, 32, 2, {0.5f, -0.5f, 1.0f});
  floats.clear();
  EXPECT_EQ(contents<float>(floats.data), std::vector<float>(3, 0.0f));
  auto pcm16 = rawBlock<int16_t>(Media::kWaveFormatPcm, 16, 2, {5, -5, 7});
  pcm16.clear();
  EXPECT_EQ(contents<int16_t>(pcm16.data), std::vector<int16_t>(3, 0));
  auto pcm8 = rawBlock<uint8_t>(Media::kWaveFormatPcm, 8, 1, {0, 255, 3});
  pcm8.clear();
  // Unsigned 8-bit PCM is silent at 0x80, while 16-bit PCM and float are silent at 0.
  EXPECT_EQ(contents<uint8_t>(pcm8.data), std::vector<uint8_t>(3, 0x80));
  Media::RawAudioBlockBuffer empty;
  // Clearing a block with no data must leave its size at 0.
  empty.clear();
  EXPECT_EQ(empty.data.size, 0u);
}
