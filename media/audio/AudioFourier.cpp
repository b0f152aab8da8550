#include "media/audio/AudioFourier.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "media/audio/SampleRuns.h"

namespace Media {

namespace {

constexpr int32_t kStages = 11;  // 2^11 = 2048
constexpr float kLevelScale = 48.0f;
constexpr float kLevelMax = 32767.0f;

struct Tables {
  uint16_t reversed[AudioFourier::kSize];
  // Twiddle factors of every stage, stage s (half size h = 2^s) at [h - 1, 2h - 1): cos and sin of 2*pi*j/(2h).
  float cosine[AudioFourier::kSize];
  float sine[AudioFourier::kSize];
  // Band edges in bin units: edge[0] = 2 up to edge[512] = 1024, denser at the low end.
  float edge[AudioFourier::kSpectrumBands + 1];

  Tables() {
    for (int32_t i = 0; i < AudioFourier::kSize; ++i) {
      uint32_t r = 0;
      for (int32_t bit = 0; bit < kStages; ++bit)
        if (i & (1 << bit)) r |= 1u << (kStages - 1 - bit);
      reversed[i] = static_cast<uint16_t>(r);
    }
    for (int32_t half = 1; half < AudioFourier::kSize; half *= 2)
      for (int32_t j = 0; j < half; ++j) {
        double angle = std::numbers::pi * j / half;
        cosine[half - 1 + j] = static_cast<float>(std::cos(angle));
        sine[half - 1 + j] = static_cast<float>(std::sin(angle));
      }
    const float ratio = std::pow(384.0f, 1.0f / AudioFourier::kSpectrumBands);
    float growth = 2.0f;
    edge[0] = 2.0f;
    for (int32_t i = 1; i <= AudioFourier::kSpectrumBands; ++i) {
      growth *= ratio;
      edge[i] = 256.0f * std::pow(static_cast<float>(i) / AudioFourier::kSpectrumBands, 9.0f) + growth;
    }
    // The product lands within rounding of 1024; pinned so the last band ends exactly at the last bin.
    edge[AudioFourier::kSpectrumBands] = static_cast<float>(AudioFourier::kBins);
  }
};

const Tables& tables() {
  static const Tables instance;
  return instance;
}

// The power of the bins [a, b), counting partial bins by their covered fraction; a band narrower than one bin
// takes the power interpolated at a, times its width.
float integrate(const float* power, float a, float b) {
  const int32_t last = AudioFourier::kBins - 1;
  int32_t k = static_cast<int32_t>(a);
  if (b - a < 1.0f) {
    float l = static_cast<float>(k + 1) - a;
    return ((1.0f - l) * power[std::min(k + 1, last)] + l * power[std::min(k, last)]) * (b - a);
  }
  float sum = 0.0f;
  if (a != static_cast<float>(k)) {
    sum += (static_cast<float>(k + 1) - a) * power[k];
    ++k;
  }
  const int32_t end = std::min(static_cast<int32_t>(b), AudioFourier::kBins);
  for (; k < end; ++k) sum += power[k];
  if (b > static_cast<float>(end) && end <= last) sum += (b - static_cast<float>(end)) * power[end];
  return sum;
}

// One stage's butterflies over a group: a and b are the group's two halves. Restrict parameters (kept by
// staying out of line) let the runs of eight become vector code.
[[gnu::noinline]] void butterflies(float* __restrict ar, float* __restrict ai, float* __restrict br,
                                   float* __restrict bi, const float* __restrict wr, const float* __restrict wi,
                                   int32_t half) {
  forEachSample(half, [=](int32_t j) {
    float tr = br[j] * wr[j] - bi[j] * wi[j];
    float ti = br[j] * wi[j] + bi[j] * wr[j];
    br[j] = ar[j] - tr;
    bi[j] = ai[j] - ti;
    ar[j] += tr;
    ai[j] += ti;
  });
}

[[gnu::noinline]] void powers(const float* __restrict re, const float* __restrict im, float* __restrict power) {
  forEachSample(AudioFourier::kBins, [=](int32_t k) { power[k] = re[k] * re[k] + im[k] * im[k]; });
}

}  // namespace

AudioFourier::AudioFourier() {
  real_.allocMemory(kSize * sizeof(float));
  imag_.allocMemory(kSize * sizeof(float));
  power_.allocMemory(kBins * sizeof(float));
  filled_.allocMemory(kBins * sizeof(float));
}

void AudioFourier::transform(const float* samples, int32_t count, int32_t start) {
  const Tables& t = tables();
  float* re = real_.as<float>();
  float* im = imag_.as<float>();
  int32_t index = start % count;
  for (int32_t j = 0; j < kSize; ++j) {
    re[t.reversed[j]] = samples[index];
    if (++index == count) index = 0;
  }
  std::fill(im, im + kSize, 0.0f);
  for (int32_t half = 1; half < kSize; half *= 2) {
    const float* wr = t.cosine + half - 1;
    const float* wi = t.sine + half - 1;
    for (int32_t group = 0; group < kSize; group += 2 * half) {
      butterflies(re + group, im + group, re + group + half, im + group + half, wr, wi, half);
    }
  }
}

void AudioFourier::magnitudes(float* out) const {
  const float* re = real_.as<const float>();
  const float* im = imag_.as<const float>();
  for (int32_t k = 0; k < kBins; ++k)
    out[k] = std::min(std::sqrt(re[k] * re[k] + im[k] * im[k]) * kLevelScale, kLevelMax);
}

void AudioFourier::accumulatePeaks(const float* samples, int32_t count, int32_t start, float* peak) {
  transform(samples, count, start);
  float* power = power_.as<float>();
  float* filled = filled_.as<float>();
  powers(real_.as<const float>(), imag_.as<const float>(), power);
  // A bin lower than both neighbours is raised to the lower of them (judged on the unfilled values).
  std::copy(power, power + kBins, filled);
  for (int32_t k = 1; k <= 510; ++k) filled[k] = std::max(power[k], std::min(power[k - 1], power[k + 1]));

  const float* edge = tables().edge;
  for (int32_t i = 0; i < kSpectrumBands; ++i) {
    float level = std::sqrt(integrate(filled, edge[i], edge[i + 1])) * kLevelScale - 64.0f;
    level = std::clamp(level, 0.0f, kLevelMax);
    peak[i] = std::max(peak[i], level);
  }
}

std::vector<float> AudioFourier::mapBands(const float* peak, int32_t count) {
  count = std::clamp(count, 1, kBins);
  constexpr int32_t n = kSpectrumBands;
  float smooth[n + 1];
  smooth[0] = (2.0f * peak[0] + peak[1]) / 3.0f;
  for (int32_t i = 1; i < n - 1; ++i) smooth[i] = (peak[i - 1] + 2.0f * peak[i] + peak[i + 1]) / 4.0f;
  smooth[n - 1] = (peak[n - 2] + 2.0f * peak[n - 1]) / 3.0f;
  smooth[n] = 0.0f;

  std::vector<float> bands(count, 0.0f);
  if (count <= n) {
    // Rounding puts the top bands of a small count past the last band: they belong to the last one.
    for (int32_t i = 0; i < n; ++i) {
      int32_t t = std::min((i * count + n / 2) / n, count - 1);
      bands[t] = std::max(bands[t], smooth[i]);
    }
  } else {
    for (int32_t j = 0; j < count; ++j) {
      float x = static_cast<float>(j * n) / static_cast<float>(count);
      int32_t m = static_cast<int32_t>(x);
      float w = static_cast<float>(m + 1) - x;
      bands[j] = w * smooth[m] + (1.0f - w) * smooth[m + 1];
    }
  }

  if (count <= 15) return bands;
  std::vector<float> out(count);
  if (count <= 127) {
    const float side = 2.0f * static_cast<float>(count);
    for (int32_t j = 0; j < count; ++j) {
      float sum = 512.0f * bands[j], weight = 512.0f;
      if (j > 0) sum += side * bands[j - 1], weight += side;
      if (j + 1 < count) sum += side * bands[j + 1], weight += side;
      out[j] = sum / weight;
    }
  } else {
    const int32_t radius = 2 * count / 256;
    for (int32_t j = 0; j < count; ++j) {
      float sum = 0.0f, weight = 0.0f;
      for (int32_t d = std::max(-radius, -j); d <= radius && j + d < count; ++d) {
        float w = static_cast<float>(radius + 1 - std::abs(d));
        sum += w * bands[j + d];
        weight += w;
      }
      out[j] = sum / weight;
    }
  }
  return out;
}

}  // namespace Media
