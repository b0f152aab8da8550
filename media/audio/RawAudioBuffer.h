#pragma once

#include <cstdint>

#include "system/AlignedBuffer.h"

namespace Media {

// WAVE format tags of interleaved audio.
constexpr int32_t kWaveFormatPcm = 1;
constexpr int32_t kWaveFormatIeeeFloat = 3;

// Interleaved audio leaving the editor (output plug-ins, scripts, the Fourier analysis), filled by
// AudioBuffer::convertTo. The caller sets format, bits, channels and blockAlign; the conversion sets samples
// and the data. Frames are written left channel first.
struct RawAudioBuffer {
  System::AlignedBuffer data;
  int32_t samples = 0;     // per channel
  int32_t blockAlign = 4;  // bytes per interleaved frame
  int32_t format = kWaveFormatPcm;
  int32_t bits = 16;
  int32_t channels = 2;
};

}  // namespace Media
