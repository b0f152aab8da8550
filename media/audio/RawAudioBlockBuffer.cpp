#include "media/audio/RawAudioBlockBuffer.h"

#include <cstring>

namespace Media {

void RawAudioBlockBuffer::clear() {
  if (!data.data) return;
  // Unsigned 8-bit PCM is silent at its midpoint; every other format at zero.
  int fill = format == kWaveFormatPcm && bits == 8 ? 0x80 : 0;
  std::memset(data.data, fill, data.size);
}

}  // namespace Media
