/*
 * Converts one interleaved raw audio block into planar float channels. The constructor picks a
 * path by format, bit depth and channel count, and sizes the channels through allocate from the
 * byte count. Stereo frames are then split into buffer0 (left) and buffer1 (right), with 16-bit
 * PCM scaled to floats, while mono is copied straight into buffer1. create wraps the result in a
 * shared pointer.
 */
#include "media/audio/AudioBlockBuffer.h"

#include <cstring>

#include "media/audio/RawAudioBlockBuffer.h"
#include "media/audio/SampleRuns.h"
#include "system/Exception.h"

namespace Media {

namespace {

// The loops take restrict parameters and stay out of line, so that the compiler keeps what restrict says and
// turns their runs of eight into vector code.
[[gnu::noinline]] void deinterleave(const float* __restrict in, float* __restrict left, float* __restrict right,
                                    int32_t count) {
  forEachSample(count, [=](int32_t i) {
    left[i] = in[2 * i];
    right[i] = in[2 * i + 1];
  });
}

[[gnu::noinline]] void deinterleavePcm16(const int16_t* __restrict in, float* __restrict left, float* __restrict right,
                                         int32_t count) {
  // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
  constexpr float kScale = 1.0f / 32768.0f;
  forEachSample(count, [=](int32_t i) {
    left[i] = in[2 * i] * kScale;
    right[i] = in[2 * i + 1] * kScale;
  });
}

}  // namespace

AudioBlockBuffer::AudioBlockBuffer(const RawAudioBlockBuffer& raw) {
  // A block with no data counts as zero bytes, which gives an empty buffer instead of a read
  // through a null pointer.
  const uint32_t bytes = raw.data.data ? raw.data.size : 0;
  if (raw.format == kWaveFormatIeeeFloat && raw.bits == 32 && raw.channels == 2) {
    // Eight bytes per float stereo frame: 8000 bytes give 1000 samples per channel, and a trailing
    // partial frame is dropped.
    allocate(static_cast<int32_t>(bytes / 8), 2);
    deinterleave(raw.data.as<const float>(), buffer0.as<float>(), buffer1.as<float>(), samples);
  } else if (raw.format == kWaveFormatIeeeFloat && raw.bits == 32 && raw.channels == 1) {
    allocate(static_cast<int32_t>(bytes / 4), 1);
    if (samples > 0) std::memcpy(buffer1.data, raw.data.data, size_t(samples) * 4);
  } else if (raw.format == kWaveFormatPcm && raw.bits == 16 && raw.channels == 2) {
    allocate(static_cast<int32_t>(bytes / 4), 2);
    deinterleavePcm16(raw.data.as<const int16_t>(), buffer0.as<float>(), buffer1.as<float>(), samples);
  } else {
    throw System::Exception::fromFormat("Media::AudioBlockBuffer::AudioBlockBuffer", "invalid convert audio format.",
                                        L"format=%d bit=%d channel=%d", raw.format, raw.bits, raw.channels);
  }
}

std::shared_ptr<AudioBlockBuffer> AudioBlockBuffer::create(const RawAudioBlockBuffer& raw) {
  return std::make_shared<AudioBlockBuffer>(raw);
}

}  // namespace Media
