#pragma once

#include <cstdint>
#include <vector>

#include "system/AlignedBuffer.h"

namespace Media {

struct RawAudioBuffer;

// Planar 32-bit float audio, nominally -1 to 1: mono or stereo. Each channel array is 32-byte aligned with a
// capacity of samples * 4 rounded up to 32 bytes and a size of exactly samples * 4. A stereo buffer keeps
// channel 1 (right) in buffer1 and channel 0 (left) in buffer0; a mono buffer keeps its one channel in buffer1
// and buffer0 freed. Filled by one thread at a time; reused buffers only grow.
class AudioBuffer {
 public:
  System::AlignedBuffer buffer1;
  System::AlignedBuffer buffer0;
  int32_t channels = 0;
  int32_t samples = 0;  // per channel

  // Sets both counts and sizes the arrays (keeping capacity). channels is 1 or 2; other counts, or a
  // negative or oversized sample count, throw.
  void allocate(int32_t samples, int32_t channels);
  // Channel 1, or any channel of a mono buffer, is buffer1; channel 0 of a stereo buffer is buffer0.
  float* getChannelData(int32_t channel);
  const float* getChannelData(int32_t channel) const;
  // Every sample of every channel becomes 0.
  void clear();
  // Samples from first to the end become 0; nothing when first is not below the sample count.
  void clearFrom(uint32_t first);
  // Frees both arrays; the counts stay.
  void freeMemory();

  // Fills raw, whose format, bits, channels and blockAlign the caller has set: 16-bit PCM stereo (values
  // * 32768, rounded half to even, saturated), float stereo (copied) or float mono (the mean of the two
  // channels). Any other target, or a block align that does not match it, throws.
  void convertTo(RawAudioBuffer& raw) const;

  // Band levels 0..32767 of the sound (bands at least 1; more than 1024 act as 1024; fewer than 1 give none).
  std::vector<float> getSpectrum(int32_t bands) const;
  // The 1024 magnitudes (0..32767) of the 2048-point transform of the mono mix's last window.
  std::vector<float> getFourier() const;

 private:
  // The sample count that the arrays really hold (0 after freeMemory).
  int32_t heldSamples() const;
};

}  // namespace Media
