/*
 * Converts an interleaved raw audio block into the planar float arrays of an audio buffer, with
 * the left channel in buffer0 and the right or only channel in buffer1. Three source layouts are
 * accepted and any other throws; allocate sets samples, which bounds each copy loop.
 */
#include "media/AudioBlockBuffer.h"

#include <cstring>

#include "media/RawAudioBlockBuffer.h"
#include "system/Exception.h"

namespace Media {

AudioBlockBuffer::AudioBlockBuffer(const RawAudioBlockBuffer& raw) {
  // A block without data counts as empty and gives zero samples. Bytes that do not fill a whole
  // frame are dropped: 1001 bytes of float stereo give 125 samples.
  const uint32_t bytes = raw.data.data ? raw.data.size : 0;
  if (raw.format == kWaveFormatIeeeFloat && raw.bits == 32 && raw.channels == 2) {
    allocate(static_cast<int32_t>(bytes / 8), 2);
    const float* in = raw.data.as<const float>();
    float* left = buffer0.as<float>();
    float* right = buffer1.as<float>();
    for (int32_t i = 0; i < samples; ++i) {
      left[i] = in[2 * i];
      right[i] = in[2 * i + 1];
    }
  } else if (raw.format == kWaveFormatIeeeFloat && raw.bits == 32 && raw.channels == 1) {
    allocate(static_cast<int32_t>(bytes / 4), 1);
    // Mono float is already planar, so it is copied whole into buffer1 and buffer0 stays unused.
    if (samples > 0) std::memcpy(buffer1.data, raw.data.data, size_t(samples) * 4);
  } else if (raw.format == kWaveFormatPcm && raw.bits == 16 && raw.channels == 2) {
    allocate(static_cast<int32_t>(bytes / 4), 2);
    const int16_t* in = raw.data.as<const int16_t>();
    float* left = buffer0.as<float>();
    float* right = buffer1.as<float>();
    // Dividing by 32768 maps -32768 to -1.0 and 32767 to about 0.99997.
    constexpr float kScale = 1.0f / 32768.0f;
    for (int32_t i = 0; i < samples; ++i) {
      left[i] = in[2 * i] * kScale;
      right[i] = in[2 * i + 1] * kScale;
    }
  } else {
    throw System::Exception::fromFormat("Media::AudioBlockBuffer::AudioBlockBuffer", "invalid convert audio format.",
                                        L"format=%d bit=%d channel=%d", raw.format, raw.bits, raw.channels);
  }
}

std::shared_ptr<AudioBlockBuffer> AudioBlockBuffer::create(const RawAudioBlockBuffer& raw) {
  return std::make_shared<AudioBlockBuffer>(raw);
}

}  // namespace Media
