#pragma once

#include <memory>
#include <string>

#include "plugin/input/InputFile.h"
#include "plugin/input/InputPlugin.h"

namespace Media {
class MediaSourceReader;
}  // namespace Media

namespace Plugin {

// The built-in movie and sound reader ("Media Foundation file reader") over the media source reader: an opened
// file has one reader for its pictures and another for its sound, so neither disturbs the other's position.
class MediaFileReader : public InputPlugin {
 public:
  class InputMediaFile : public InputFile {
   public:
    InputMediaFile();
    ~InputMediaFile() override;
    // Frame n, decoded on from the last one or after a seek; empty without video.
    std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;
    std::shared_ptr<Media::ImageBuffer> readVideoForDrawing(int32_t frame) override;
    // The second that starts at block x 1 s, more than two channels mixed to two (makeAudioBlock); empty without
    // audio.
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(int32_t block) override;
    void releaseVideoDecoder() override;

    std::unique_ptr<Media::MediaSourceReader> videoReader;
    std::unique_ptr<Media::MediaSourceReader> audioReader;
  };

  // The filter lists the containers of the offered table that the source reader can read on this system.
  MediaFileReader();
  // Empty when the file cannot be read at all; a file with neither medium still opens (the input service then
  // reports it has no video or no audio).
  std::shared_ptr<InputFile> open(const std::wstring& path) override;
  // Sound-only containers (wav, mp3, ...) answer kAudio; the others the reader's flags.
  uint32_t getExtMedia(const std::wstring& extension) const override;
};

}  // namespace Plugin
