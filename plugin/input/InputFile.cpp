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
// A signed integer sample fills the top bits of its container of Bytes little-endian bytes (a 20-bit sample in
// three bytes, a 24-bit one in four), the bits below it zero: the container's top four bytes hold more than a
// float keeps.
template <int Bytes>
float pcmSample(const uint8_t* in) {
  constexpr int top = Bytes < 4 ? Bytes : 4;
  uint32_t value = 0;
  for (int i = 0; i < top; ++i) value |= uint32_t{in[Bytes - top + i]} << (8 * (4 - top + i));
  return static_cast<float>(static_cast<int32_t>(value) * (1.0 / 2147483648.0));
}
float unsignedSample(const uint8_t* in) { return (in[0] - 128) * (1.0f / 128.0f); }
float floatSample(const uint8_t* in) {
  float value;
  std::memcpy(&value, in, 4);
  return value;
}
float doubleSample(const uint8_t* in) {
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
template <float (*sampleOf)(const uint8_t*)>
void toFloat(const uint8_t* in, uint32_t frames, uint32_t channels, uint32_t bytes, const MixWeight* weights,
             float* out) {
  if (channels <= 2) {
    for (uint32_t i = 0; i < frames * channels; ++i) out[i] = sampleOf(in + size_t(i) * bytes);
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
      const float sample = sampleOf(frame + size_t(c) * bytes);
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

uint32_t InputFile::prepareAudioSecond(Media::RawAudioBlockBuffer& raw, int32_t containerBits) const {
  raw.format = formatTag;
  raw.samples = samplesPerSecond;
  raw.bits = containerBits != 0 ? containerBits : bitsPerSample;
  raw.channels = channels;
  const int64_t bytes = int64_t{channels} * (raw.bits / 8) * samplesPerSecond;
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
    convert = raw.bits == 32 ? toFloat<floatSample> : raw.bits == 64 ? toFloat<doubleSample> : nullptr;
  } else if (raw.format == Media::kWaveFormatPcm) {
    constexpr Convert kPcm[] = {toFloat<unsignedSample>, toFloat<pcmSample<2>>, toFloat<pcmSample<3>>,
                                toFloat<pcmSample<4>>,   toFloat<pcmSample<5>>, toFloat<pcmSample<6>>,
                                toFloat<pcmSample<7>>,   toFloat<pcmSample<8>>};
    if (raw.bits % 8 == 0 && raw.bits >= 8 && raw.bits <= 64) convert = kPcm[raw.bits / 8 - 1];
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
