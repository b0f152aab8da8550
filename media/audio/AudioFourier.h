#pragma once

#include <cstdint>
#include <vector>

#include "system/AlignedBuffer.h"

namespace Media {

// The 2048-point transform behind the audio analyses, and the band spectrum built on it. Levels are on the
// 0..32767 scale of 16-bit audio. One object holds the work arrays of one analysis call.
class AudioFourier {
 public:
  static constexpr int32_t kSize = 2048;          // samples per window
  static constexpr int32_t kBins = 1024;          // bins kept, and the largest band count
  static constexpr int32_t kSpectrumBands = 512;  // internal band resolution

  AudioFourier();

  // Unscaled single-precision transform of the window samples[(start + j) mod count], j = 0..2047: a buffer
  // shorter than the window repeats cyclically. count must be positive.
  void transform(const float* samples, int32_t count, int32_t start);
  // |X[k]| * 48 clamped to 0..32767 for the last transform, k = 0..1023.
  void magnitudes(float* out) const;
  // Transforms the window and raises peak[i] (512 values) to the window's level in band i.
  void accumulatePeaks(const float* samples, int32_t count, int32_t start, float* peak);
  // Smooths the 512 peaks and maps them onto count bands (1..1024), smoothing again by the band count.
  static std::vector<float> mapBands(const float* peak, int32_t count);

 private:
  System::AlignedBuffer real_;
  System::AlignedBuffer imag_;
  System::AlignedBuffer power_;
  System::AlignedBuffer filled_;
};

}  // namespace Media
