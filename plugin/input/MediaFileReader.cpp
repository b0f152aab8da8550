#include "plugin/input/MediaFileReader.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "media/decode/MediaSourceReader.h"
#include "media/gpu/ImageBuffer.h"

namespace Plugin {
namespace {

// The containers the file dialogs offer for this reader, each with its short name in the source reader and what
// its files hold. The reader opens any file the source reader can read; the filter names the common kinds, and
// only those the source reader has (a build without one of them offers the rest).
struct Container {
  const wchar_t* label;
  const wchar_t* extension;
  const char* reader;
  uint32_t media;
};
constexpr uint32_t kMovie = InputPlugin::kVideo | InputPlugin::kAudio;
constexpr uint32_t kSound = InputPlugin::kAudio;
constexpr Container kContainers[] = {
    {L"Mp4File", L"mp4", "mov", kMovie},      {L"MovFile", L"mov", "mov", kMovie},
    {L"MkvFile", L"mkv", "matroska", kMovie}, {L"WebmFile", L"webm", "webm", kMovie},
    {L"MpgFile", L"mpg", "mpeg", kMovie},     {L"TsFile", L"ts", "mpegts", kMovie},
    {L"M2tsFile", L"m2ts", "mpegts", kMovie}, {L"MtsFile", L"mts", "mpegts", kMovie},
    {L"WavFile", L"wav", "wav", kSound},      {L"Mp3File", L"mp3", "mp3", kSound},
    {L"M4aFile", L"m4a", "mov", kSound},      {L"FlacFile", L"flac", "flac", kSound},
    {L"OggFile", L"ogg", "ogg", kSound},
};

std::wstring readableContainers() {
  std::wstring filter;
  for (const Container& container : kContainers) {
    if (!Media::MediaSourceReader::readsContainer(container.reader)) continue;
    filter += InputPlugin::filterEntry(container.label, std::wstring(L"*.") + container.extension);
  }
  return filter + L'\0';
}

}  // namespace

MediaFileReader::MediaFileReader()
    : InputPlugin(L"Media Foundation file reader", readableContainers(), L"", kVideo | kAudio) {}

uint32_t MediaFileReader::getExtMedia(const std::wstring& extension) const {
  for (const Container& container : kContainers) {
    if (extension == container.extension) return container.media;
  }
  return InputPlugin::getExtMedia(extension);
}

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
    // More than two channels are mixed to two as each second is read (readAudio).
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

void MediaFileReader::InputMediaFile::releaseVideoDecoder() {
  if (videoReader) videoReader->releaseVideoMemory();
}

std::shared_ptr<Media::AudioBlockBuffer> MediaFileReader::InputMediaFile::readAudio(int32_t block) {
  if (!audioReader) return {};
  Media::RawAudioBlockBuffer raw;
  const uint32_t channelMask = audioReader->readAudioSecond(block, raw);
  return makeAudioBlock(raw, channelMask);
}

}  // namespace Plugin
