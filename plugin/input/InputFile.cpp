#include "plugin/input/InputFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <vector>

#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "plugin/input/InputPlugin.h"
#include "system/Exception.h"

namespace Plugin {
namespace {

// Where a channel goes in the stereo mix, by its place in the WAVE channel order (the places its channel mask
// names, lowest first; sound without one takes the first places in turn): each side's fronts at full level; the
// centres into both sides and the back, side and top channels to their side, all 3 dB down; the low-frequency
// channel left out. Channels past the last place are left out too.
struct MixWeight {
  float left;
  float right;
};
constexpr float kDown3dB = 0.70710678f;
constexpr MixWeight kStereoMix[] = {
    {1, 0},                // front left
    {0, 1},                // front right
    {kDown3dB, kDown3dB},  // front centre
    {0, 0},                // low frequency
    {kDown3dB, 0},         // back left
    {0, kDown3dB},         // back right
    {1, 0},                // front left of centre
    {0, 1},                // front right of centre
    {kDown3dB, kDown3dB},  // back centre
    {kDown3dB, 0},         // side left
    {0, kDown3dB},         // side right
    {kDown3dB, kDown3dB},  // top centre
    {kDown3dB, 0},         // top front left
    {kDown3dB, kDown3dB},  // top front centre
    {0, kDown3dB},         // top front right
    {kDown3dB, 0},         // top back left
    {kDown3dB, kDown3dB},  // top back centre
    {0, kDown3dB},         // top back right
};

// One sample as a float of full level 1: unsigned 8-bit about its midpoint 128, signed integers over their range.
template <class Sample>
float sampleOf(const uint8_t* in);
template <>
float sampleOf<uint8_t>(const uint8_t* in) {
  return (in[0] - 128) * (1.0f / 128.0f);
}
template <>
float sampleOf<int16_t>(const uint8_t* in) {
  int16_t value;
  std::memcpy(&value, in, 2);
  return value * (1.0f / 32768.0f);
}
// 24-bit samples: three little-endian bytes.
struct Int24 {};
template <>
float sampleOf<Int24>(const uint8_t* in) {
  const int32_t value = static_cast<int32_t>(uint32_t{in[0]} << 8 | uint32_t{in[1]} << 16 | uint32_t{in[2]} << 24);
  return static_cast<float>(value >> 8) * (1.0f / 8388608.0f);
}
template <>
float sampleOf<int32_t>(const uint8_t* in) {
  int32_t value;
  std::memcpy(&value, in, 4);
  return static_cast<float>(static_cast<double>(value) * (1.0 / 2147483648.0));
}
template <>
float sampleOf<float>(const uint8_t* in) {
  float value;
  std::memcpy(&value, in, 4);
  return value;
}
template <>
float sampleOf<double>(const uint8_t* in) {
  double value;
  std::memcpy(&value, in, 8);
  return static_cast<float>(value);
}

// The channels' weights in the stereo mix, by their places: the channel mask's set bits when it names one for
// every channel, else the first places in turn.
std::vector<MixWeight> mixWeights(uint32_t channels, uint32_t channelMask) {
  std::vector<MixWeight> weights(channels, MixWeight{0, 0});
  const bool masked = channelMask != 0 && static_cast<uint32_t>(std::popcount(channelMask)) == channels;
  for (uint32_t c = 0, place = 0; c < channels; ++c, ++place) {
    while (masked && !(channelMask >> place & 1)) ++place;
    if (place < std::size(kStereoMix)) weights[c] = kStereoMix[place];
  }
  return weights;
}

// Interleaved float frames of one or two channels from frames of the plug-in's sound; more than two channels are
// mixed to two by their weights, scaled so that full level on every channel stays within full level (and never
// raised).
template <class Sample>
void toFloat(const uint8_t* in, uint32_t frames, uint32_t channels, uint32_t bytes, const MixWeight* weights,
             float* out) {
  if (channels <= 2) {
    for (uint32_t i = 0; i < frames * channels; ++i) out[i] = sampleOf<Sample>(in + size_t(i) * bytes);
    return;
  }
  float sumLeft = 0;
  float sumRight = 0;
  for (uint32_t c = 0; c < channels; ++c) {
    sumLeft += weights[c].left;
    sumRight += weights[c].right;
  }
  const float scale = 1.0f / std::max({sumLeft, sumRight, 1.0f});
  const size_t frameBytes = size_t(channels) * bytes;
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* frame = in + i * frameBytes;
    float left = 0;
    float right = 0;
    for (uint32_t c = 0; c < channels; ++c) {
      const float sample = sampleOf<Sample>(frame + size_t(c) * bytes);
      left += sample * weights[c].left;
      right += sample * weights[c].right;
    }
    out[2 * i] = left * scale;
    out[2 * i + 1] = right * scale;
  }
}

}  // namespace

InputFile::InputFile() = default;
InputFile::~InputFile() = default;

std::shared_ptr<Media::ImageBuffer> InputFile::readVideo(int32_t frame) {
  throw System::Exception::fromMessage("Plugin::InputFile::readVideo", "not implement.");
}

std::shared_ptr<Media::AudioBlockBuffer> InputFile::readAudio(int32_t block) {
  throw System::Exception::fromMessage("Plugin::InputFile::readAudio", "not implement.");
}

uint32_t InputFile::prepareAudioSecond(Media::RawAudioBlockBuffer& raw) const {
  raw.format = formatTag;
  raw.samples = samplesPerSecond;
  raw.bits = bitsPerSample;
  raw.channels = channels;
  const int64_t bytes = int64_t{channels} * (bitsPerSample / 8) * samplesPerSecond;
  if (bytes < 0 || bytes > int64_t{UINT32_MAX})
    throw System::Exception::fromErrorCode("Plugin::InputFile::prepareAudioSecond",
                                           System::Exception::kErrorOutOfMemory);
  const uint32_t size = static_cast<uint32_t>(bytes);
  raw.data.allocMemory(size);
  raw.clear();
  return size;
}

std::shared_ptr<Media::AudioBlockBuffer> InputFile::makeAudioBlock(const Media::RawAudioBlockBuffer& raw,
                                                                   uint32_t channelMask) {
  // What the planar conversion takes as it is: 32-bit float of one or two channels, 16-bit PCM stereo.
  const bool pcmStereo = raw.format == Media::kWaveFormatPcm && raw.bits == 16 && raw.channels == 2;
  const bool floats = raw.format == Media::kWaveFormatIeeeFloat && raw.bits == 32 && raw.channels <= 2;
  if (pcmStereo || floats) return Media::AudioBlockBuffer::create(raw);
  using Convert = void (*)(const uint8_t*, uint32_t, uint32_t, uint32_t, const MixWeight*, float*);
  Convert convert = nullptr;
  if (raw.format == Media::kWaveFormatIeeeFloat) {
    convert = raw.bits == 32 ? toFloat<float> : raw.bits == 64 ? toFloat<double> : nullptr;
  } else if (raw.format == Media::kWaveFormatPcm) {
    convert = raw.bits == 8    ? toFloat<uint8_t>
              : raw.bits == 16 ? toFloat<int16_t>
              : raw.bits == 24 ? toFloat<Int24>
              : raw.bits == 32 ? toFloat<int32_t>
                               : nullptr;
  }
  if (!convert || raw.channels <= 0) return Media::AudioBlockBuffer::create(raw);  // refused there
  const uint32_t channels = static_cast<uint32_t>(raw.channels);
  const uint32_t bytes = static_cast<uint32_t>(raw.bits / 8);
  const uint32_t frames = raw.data.data ? raw.data.size / (channels * bytes) : 0;
  Media::RawAudioBlockBuffer wide;
  wide.format = Media::kWaveFormatIeeeFloat;
  wide.bits = 32;
  wide.channels = static_cast<int32_t>(std::min(channels, 2u));
  wide.samples = static_cast<int32_t>(frames);
  wide.data.allocMemory(frames * static_cast<uint32_t>(wide.channels) * 4);
  const std::vector<MixWeight> weights = mixWeights(channels, channelMask);
  convert(raw.data.as<const uint8_t>(), frames, channels, bytes, weights.data(), wide.data.as<float>());
  return Media::AudioBlockBuffer::create(wide);
}

}  // namespace Plugin
