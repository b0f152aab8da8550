#include "plugin/input/InputFile.h"

#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "plugin/input/InputPlugin.h"
#include "system/Exception.h"

namespace Plugin {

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

std::shared_ptr<Media::AudioBlockBuffer> InputFile::makeAudioBlock(const Media::RawAudioBlockBuffer& raw) {
  if (raw.format != Media::kWaveFormatPcm || raw.bits != 16 || raw.channels != 1)
    return Media::AudioBlockBuffer::create(raw);
  Media::RawAudioBlockBuffer wide;
  wide.format = Media::kWaveFormatIeeeFloat;
  wide.bits = 32;
  wide.channels = 1;
  const uint32_t count = raw.data.data ? raw.data.size / 2 : 0;
  wide.samples = static_cast<int32_t>(count);
  wide.data.allocMemory(count * 4);
  const int16_t* in = raw.data.as<const int16_t>();
  float* out = wide.data.as<float>();
  for (uint32_t i = 0; i < count; ++i) out[i] = in[i] * (1.0f / 32768.0f);
  return Media::AudioBlockBuffer::create(wide);
}

}  // namespace Plugin
