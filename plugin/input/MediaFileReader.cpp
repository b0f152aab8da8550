#include "plugin/input/MediaFileReader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "media/audio/AudioBlockBuffer.h"
#include "media/decode/MediaSourceReader.h"
#include "media/gpu/ImageBuffer.h"
#include "system/Log.h"

namespace Plugin {
namespace {

const wchar_t kFilter[] =
    L"Mp4File (*.mp4)\0*.mp4\0MpgFile (*.mpg)\0*.mpg\0WavFile (*.wav)\0*.wav\0Mp3File (*.mp3)\0*.mp3\0";

}  // namespace

MediaFileReader::MediaFileReader()
    : InputPlugin(L"Media Foundation file reader", std::wstring(kFilter, std::size(kFilter)), L"", kVideo | kAudio) {}

std::shared_ptr<InputFile> MediaFileReader::open(const std::wstring& path) {
  auto reader = std::make_unique<Media::MediaSourceReader>();
  if (!reader->open(path)) return {};
  auto file = std::make_shared<InputMediaFile>();
  if (reader->hasVideo && reader->selectVideoStream() && reader->video.rate != 0 && reader->video.scale != 0) {
    file->flags |= InputFile::kVideo;
    file->frameCount = static_cast<int32_t>(std::min<int64_t>(reader->length, INT32_MAX));
    file->pixelFormat = reader->video.format;
    file->width = static_cast<int32_t>(reader->video.width);
    file->height = static_cast<int32_t>(reader->video.height);
    file->rate = reader->video.rate;
    file->scale = reader->video.scale;
    file->videoReader = std::move(reader);
    // The sound gets a reader of its own.
    reader = std::make_unique<Media::MediaSourceReader>();
    if (!reader->open(path)) return {};
  }
  if (reader->hasAudio && reader->selectAudioStream()) {
    // The planar blocks hold one or two channels: other layouts would fail every read.
    if (reader->audio.channels != 1 && reader->audio.channels != 2) {
      System::Log::warn("Plugin::MediaFileReader::open", L"audio channels not supported. [%s] channels=%d",
                        path.c_str(), reader->audio.channels);
      return file;
    }
    file->flags |= InputFile::kAudio;
    file->sampleCount = reader->length;
    file->formatTag = reader->audio.format;
    file->bitsPerSample = reader->audio.bits;
    file->channels = reader->audio.channels;
    file->samplesPerSecond = reader->audio.rate;
    file->audioReader = std::move(reader);
  }
  return file;
}

MediaFileReader::InputMediaFile::InputMediaFile() = default;
MediaFileReader::InputMediaFile::~InputMediaFile() = default;

std::shared_ptr<Media::ImageBuffer> MediaFileReader::InputMediaFile::readVideo(int32_t frame) {
  if (!videoReader) return {};
  return videoReader->readVideo(frame);
}

std::shared_ptr<Media::ImageBuffer> MediaFileReader::InputMediaFile::readVideoForDrawing(int32_t frame) {
  if (!videoReader) return {};
  return videoReader->readVideo(frame, true);
}

std::shared_ptr<Media::AudioBlockBuffer> MediaFileReader::InputMediaFile::readAudio(int32_t block) {
  if (!audioReader) return {};
  return audioReader->readAudio(block);
}

}  // namespace Plugin
