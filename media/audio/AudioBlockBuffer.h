#pragma once

#include <memory>

#include "media/audio/AudioBuffer.h"

namespace Media {

class RawAudioBlockBuffer;

// The planar form of one raw block, shared by std::shared_ptr between the audio cache and its users and not
// changed after construction.
class AudioBlockBuffer : public AudioBuffer {
 public:
  // Accepts float stereo, float mono and 16-bit PCM stereo; the sample count comes from the data's byte size.
  // Any other source throws "invalid convert audio format.".
  explicit AudioBlockBuffer(const RawAudioBlockBuffer& raw);

  static std::shared_ptr<AudioBlockBuffer> create(const RawAudioBlockBuffer& raw);
};

}  // namespace Media
