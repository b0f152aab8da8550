/*
 * Keeps planar float audio in two aligned arrays: buffer1 holds the right channel or the mono
 * data, and buffer0 holds the left channel only in stereo. allocate sizes the arrays, heldSamples
 * bounds every loop by what the arrays really hold, and convertTo interleaves into a raw buffer as
 * 16-bit PCM stereo, float stereo or a float mono mix.
 */
#include "media/AudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/RawAudioBuffer.h"
#include "system/Exception.h"

namespace Media {

namespace {

// Allocates a 32-byte multiple but records the exact byte count: 100 bytes allocate 128 with size
// 100.
void sizeChannel(AlignedBlock& block, uint32_t bytes) {
  block.allocMemory(static_cast<uint32_t>(roundUpTo32(bytes)));
  block.size = bytes;
}

// float * 32768 rounded half to even and saturated to 16 bits (NaN becomes silence).
int16_t toPcm16(float value) {
  // Example: 0.5 scales to 16384; 1.0 scales to 32768 and clamps to 32767; -1.5 clamps to -32768.
  float scaled = value * 32768.0f;
  // NaN is the only value that is unequal to itself.
  if (!(scaled == scaled)) return 0;
  scaled = std::clamp(scaled, -32768.0f, 32767.0f);
  return static_cast<int16_t>(std::nearbyint(scaled));
}

}  // namespace

void AudioBuffer::allocate(int32_t sampleCount, int32_t channelCount) {
  // Each array's capacity must stay representable in 32 bits.
  if (sampleCount < 0 || roundUpTo32(uint64_t(sampleCount) * 4) > UINT32_MAX || channelCount < 1 || channelCount > 2)
    throw System::Exception::fromFormat("Media::AudioBuffer::allocate", "invalid audio buffer size.",
                                        L"samples=%d channel=%d", sampleCount, channelCount);
  // Four bytes per float sample; the check above guarantees this product fits in 32 bits.
  const uint32_t bytes = static_cast<uint32_t>(sampleCount) * 4;
  sizeChannel(buffer1, bytes);
  // A mono buffer releases the left array, and getChannelData then serves buffer1 for either
  // channel.
  if (channelCount == 2)
    sizeChannel(buffer0, bytes);
  else
    buffer0.freeMemory();
  samples = sampleCount;
  channels = channelCount;
}

float* AudioBuffer::getChannelData(int32_t channel) {
  // In a mono buffer every channel index reads buffer1, so callers may ask for channels 0 and 1
  // alike.
  return (channel == 1 || channels == 1 ? buffer1 : buffer0).as<float>();
}

const float* AudioBuffer::getChannelData(int32_t channel) const {
  return (channel == 1 || channels == 1 ? buffer1 : buffer0).as<const float>();
}

int32_t AudioBuffer::heldSamples() const {
  // Example: samples 100 with a 320-byte buffer1 gives 80. In stereo the shorter of the two arrays
  // sets the count.
  if (samples <= 0) return 0;
  uint32_t held = buffer1.data ? buffer1.size / 4 : 0;
  if (channels == 2) held = std::min(held, buffer0.data ? buffer0.size / 4 : 0u);
  return static_cast<int32_t>(std::min<uint32_t>(held, static_cast<uint32_t>(samples)));
}

void AudioBuffer::clear() { clearFrom(0); }

void AudioBuffer::clearFrom(uint32_t first) {
  const uint32_t held = static_cast<uint32_t>(heldSamples());
  // Example: with 80 held and first 50, 30 samples are zeroed in each channel.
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
  // Example: 480 float stereo samples with blockAlign 8 need 3840 bytes.
  const uint32_t bytes = static_cast<uint32_t>(count) * static_cast<uint32_t>(raw.blockAlign);
  raw.data.allocMemory(static_cast<uint32_t>(roundUpTo32(bytes)));
  raw.data.size = bytes;
  raw.samples = count;
  // Returning here skips reading channel arrays that may not be allocated.
  if (count == 0) return;

  // For a mono source both pointers are buffer1, so stereo output duplicates the channel.
  const float* left = getChannelData(0);
  const float* right = getChannelData(1);
  if (pcm16Stereo) {
    int16_t* out = raw.data.as<int16_t>();
    for (int32_t i = 0; i < count; ++i) {
      out[2 * i] = toPcm16(left[i]);
      out[2 * i + 1] = toPcm16(right[i]);
    }
  } else if (floatStereo) {
    float* out = raw.data.as<float>();
    for (int32_t i = 0; i < count; ++i) {
      out[2 * i] = left[i];
      out[2 * i + 1] = right[i];
    }
  } else {
    // The mean keeps a mono mix in range; a mono source (both channels the same array) stays unchanged.
    float* out = raw.data.as<float>();
    for (int32_t i = 0; i < count; ++i) out[i] = (left[i] + right[i]) * 0.5f;
  }
}

}  // namespace Media
