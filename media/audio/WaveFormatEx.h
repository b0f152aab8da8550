#pragma once

#include <cstdint>

namespace Media {

// The WAVE format record as RIFF files store it (18 bytes, little-endian); the bytes that size counts follow it.
#pragma pack(push, 2)
struct WaveFormatEx {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t size = 0;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatEx) == 18);

}  // namespace Media
