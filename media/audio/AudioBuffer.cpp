#include "media/audio/AudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/audio/AudioFourier.h"
#include "media/audio/RawAudioBuffer.h"
#include "media/audio/SampleRuns.h"
#include "system/Exception.h"

namespace Media {

namespace {

void sizeChannel(System::AlignedBuffer& block, uint32_t bytes) {
  block.allocMemory(static_cast<uint32_t>(System::roundUpTo32(bytes)));
  block.size = bytes;
}

// float * 32768 rounded half to even and saturated to 16 bits; NaN becomes silence. The rounding adds and
// subtracts 1.5 * 2^23, exact for the clamped range in the default rounding mode, so no library call is made.
inline int16_t toPcm16(float value) {
  constexpr float kRound = 12582912.0f;  // 1.5 * 2^23
  float scaled = value * 32768.0f;
  scaled = scaled == scaled ? scaled : 0.0f;
  scaled = scaled < -32768.0f ? -32768.0f : scaled;
  scaled = scaled > 32767.0f ? 32767.0f : scaled;
  return static_cast<int16_t>(static_cast<int32_t>((scaled + kRound) - kRound));
}

// The loops take restrict parameters and stay out of line, so that the compiler keeps what restrict says and
// turns their runs of eight into vector code.
[[gnu::noinline]] void interleavePcm16(const float* __restrict left, const float* __restrict right,
                                       int16_t* __restrict out, int32_t count) {
  forEachSample(count, [=](int32_t i) {
    out[2 * i] = toPcm16(left[i]);
    out[2 * i + 1] = toPcm16(right[i]);
  });
}

[[gnu::noinline]] void interleave(const float* __restrict left, const float* __restrict right, float* __restrict out,
                                  int32_t count) {
  forEachSample(count, [=](int32_t i) {
    out[2 * i] = left[i];
    out[2 * i + 1] = right[i];
  });
}

// The mean keeps a mono mix in range; a mono source (both channels the same array) stays unchanged.
[[gnu::noinline]] void mixToMono(const float* left, const float* right, float* __restrict out, int32_t count) {
  forEachSample(count, [=](int32_t i) { out[i] = (left[i] + right[i]) * 0.5f; });
}

}  // namespace

void AudioBuffer::allocate(int32_t sampleCount, int32_t channelCount) {
  // Each array's capacity must stay representable in 32 bits.
  if (sampleCount < 0 || System::roundUpTo32(uint64_t(sampleCount) * 4) > UINT32_MAX || channelCount < 1 || channelCount > 2)
    throw System::Exception::fromFormat("Media::AudioBuffer::allocate", "invalid audio buffer size.",
                                        L"samples=%d channel=%d", sampleCount, channelCount);
  const uint32_t bytes = static_cast<uint32_t>(sampleCount) * 4;
  sizeChannel(buffer1, bytes);
  if (channelCount == 2)
    sizeChannel(buffer0, bytes);
  else
    buffer0.freeMemory();
  samples = sampleCount;
  channels = channelCount;
}

float* AudioBuffer::getChannelData(int32_t channel) {
  return (channel == 1 || channels == 1 ? buffer1 : buffer0).as<float>();
}

const float* AudioBuffer::getChannelData(int32_t channel) const {
  return (channel == 1 || channels == 1 ? buffer1 : buffer0).as<const float>();
}

int32_t AudioBuffer::heldSamples() const {
  if (samples <= 0) return 0;
  uint32_t held = buffer1.data ? buffer1.size / 4 : 0;
  if (channels == 2) held = std::min(held, buffer0.data ? buffer0.size / 4 : 0u);
  return static_cast<int32_t>(std::min<uint32_t>(held, static_cast<uint32_t>(samples)));
}

void AudioBuffer::clear() { clearFrom(0); }

void AudioBuffer::clearFrom(uint32_t first) {
  const uint32_t held = static_cast<uint32_t>(heldSamples());
  if (first >= held) return;
  const size_t bytes = size_t(held - first) * 4;
  std::memset(buffer1.as<float>() + first, 0, bytes);
  if (channels == 2) std::memset(buffer0.as<float>() + first, 0, bytes);
}

void AudioBuffer::freeMemory() {
  buffer1.freeMemory();
  buffer0.freeMemory();
}

void AudioBuffer::convertTo(RawAudioBuffer& raw) const {
  const bool pcm16Stereo = raw.channels == 2 && raw.format == kWaveFormatPcm && raw.bits == 16;
  const bool floatStereo = raw.channels == 2 && raw.format == kWaveFormatIeeeFloat && raw.bits == 32;
  const bool floatMono = raw.channels == 1 && raw.format == kWaveFormatIeeeFloat && raw.bits == 32;
  if (!pcm16Stereo && !floatStereo && !floatMono)
    throw System::Exception::fromFormat("Media::AudioBuffer::convertTo", "audio format not supported.",
                                        L"format = %d, bit = %d, ch = %d", raw.format, raw.bits, raw.channels);
  // The frames are written at their natural size, so a smaller block align would overrun the data.
  if (raw.blockAlign != raw.channels * raw.bits / 8)
    throw System::Exception::fromFormat("Media::AudioBuffer::convertTo", "audio format not supported.",
                                        L"format = %d, bit = %d, ch = %d, align = %d", raw.format, raw.bits,
                                        raw.channels, raw.blockAlign);

  const int32_t count = heldSamples();
  const uint32_t bytes = static_cast<uint32_t>(count) * static_cast<uint32_t>(raw.blockAlign);
  raw.data.allocMemory(static_cast<uint32_t>(System::roundUpTo32(bytes)));
  raw.data.size = bytes;
  raw.samples = count;
  if (count == 0) return;

  const float* left = getChannelData(0);
  const float* right = getChannelData(1);
  if (pcm16Stereo)
    interleavePcm16(left, right, raw.data.as<int16_t>(), count);
  else if (floatStereo)
    interleave(left, right, raw.data.as<float>(), count);
  else
    mixToMono(left, right, raw.data.as<float>(), count);
}

std::vector<float> AudioBuffer::getSpectrum(int32_t bands) const {
  const int32_t count = std::min(bands, AudioFourier::kBins);
  if (count < 1) return {};
  AudioFourier fourier;
  std::vector<float> peak(AudioFourier::kSpectrumBands, 0.0f);
  const int32_t n = heldSamples();
  const float* channel0 = getChannelData(0);
  const float* channel1 = getChannelData(1);
  for (int32_t start = 0; start < n; start += AudioFourier::kSize) {
    fourier.accumulatePeaks(channel0, n, start, peak.data());
    // A mono buffer gives the same array for both channels, and the same levels.
    if (channel1 != channel0) fourier.accumulatePeaks(channel1, n, start, peak.data());
  }
  return AudioFourier::mapBands(peak.data(), count);
}

std::vector<float> AudioBuffer::getFourier() const {
  std::vector<float> out(AudioFourier::kBins, 0.0f);
  RawAudioBuffer mono;
  mono.format = kWaveFormatIeeeFloat;
  mono.bits = 32;
  mono.channels = 1;
  mono.blockAlign = 4;
  convertTo(mono);
  const int32_t n = mono.samples;
  if (n <= 0) return out;
  AudioFourier fourier;
  // Every window overwrites the previous one: the result is the last window's.
  const int32_t last = (n - 1) / AudioFourier::kSize * AudioFourier::kSize;
  fourier.transform(mono.data.as<const float>(), n, last);
  fourier.magnitudes(out.data());
  return out;
}

}  // namespace Media
