#pragma once

#include <cstdint>

#include "system/AlignedBuffer.h"
#include "media/audio/RawAudioBuffer.h"

namespace Media {

// Interleaved integer or float audio as a reader delivers it (one second of a file's audio); data.size is the
// byte count of the samples. The planar form is AudioBlockBuffer.
class RawAudioBlockBuffer {
 public:
  System::AlignedBuffer data;
  int32_t format = kWaveFormatPcm;
  int32_t samples = 0;  // per channel
  int32_t bits = 16;
  int32_t channels = 2;

  // Silence over the whole data.
  void clear();
};

}  // namespace Media
