// Throughput of the audio buffer conversions and analyses at the sizes the editor uses them: one second of
// 48 kHz stereo for a block entering the cache, one frame's samples for the conversions out and the analyses.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/AudioBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "media/audio/RawAudioBuffer.h"

namespace {

// Two channels of a sine at amplitude 0.5, channel c stepping 0.01·(c+1) radians per sample, so
// the two channels hold different data.
Media::AudioBuffer signal(int32_t samples) {
  Media::AudioBuffer buffer;
  buffer.allocate(samples, 2);
  for (int32_t c = 0; c < 2; ++c) {
    float* data = buffer.getChannelData(c);
    for (int32_t i = 0; i < samples; ++i) data[i] = 0.5f * std::sin(0.01f * (c + 1) * i);
  }
  return buffer;
}

void BM_BlockFromPcm16(benchmark::State& state) {
  Media::RawAudioBlockBuffer raw;
  raw.format = Media::kWaveFormatPcm;
  raw.bits = 16;
  raw.channels = 2;
  // 48000 frames × 2 channels × 2 bytes = 192000 bytes, one second of 16-bit stereo; every byte is
  // 0x11, so each sample reads 0x1111.
  raw.data.allocMemory(48000 * 4);
  std::memset(raw.data.data, 0x11, raw.data.size);
  for (auto _ : state) benchmark::DoNotOptimize(Media::AudioBlockBuffer::create(raw));
  state.SetItemsProcessed(state.iterations() * 48000);
}
BENCHMARK(BM_BlockFromPcm16);

// The arguments are sample count, target format and channel count; 16 bits for PCM and 32
// otherwise give blockAlign = channels × bits / 8, for example 2 × 16 / 8 = 4 bytes.
void BM_ConvertTo(benchmark::State& state) {
  Media::AudioBuffer buffer = signal(static_cast<int32_t>(state.range(0)));
  Media::RawAudioBuffer raw;
  raw.format = static_cast<int32_t>(state.range(1));
  raw.bits = raw.format == Media::kWaveFormatPcm ? 16 : 32;
  raw.channels = static_cast<int32_t>(state.range(2));
  raw.blockAlign = raw.channels * raw.bits / 8;
  // The same raw buffer is converted into on every iteration.
  for (auto _ : state) {
    buffer.convertTo(raw);
    benchmark::DoNotOptimize(raw.data.data);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// 1600 samples is one frame at 48 kHz and 30 fps (48000 / 30); 48000 is one second.
BENCHMARK(BM_ConvertTo)
    ->Args({1600, Media::kWaveFormatPcm, 2})
    ->Args({1600, Media::kWaveFormatIeeeFloat, 2})
    ->Args({1600, Media::kWaveFormatIeeeFloat, 1})
    ->Args({48000, Media::kWaveFormatPcm, 2});

void BM_Spectrum(benchmark::State& state) {
  Media::AudioBuffer buffer = signal(static_cast<int32_t>(state.range(0)));
  // The second argument goes to getSpectrum unchanged, and no item count is set, so only time per
  // call is reported.
  for (auto _ : state) benchmark::DoNotOptimize(buffer.getSpectrum(static_cast<int32_t>(state.range(1))));
}
BENCHMARK(BM_Spectrum)->Args({1600, 64})->Args({1600, 1024})->Args({48000, 1024});

void BM_Fourier(benchmark::State& state) {
  Media::AudioBuffer buffer = signal(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(buffer.getFourier());
}
BENCHMARK(BM_Fourier)->Arg(1600)->Arg(48000);

}  // namespace

BENCHMARK_MAIN();
