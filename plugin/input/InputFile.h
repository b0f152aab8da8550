#pragma once

#include <cstdint>
#include <memory>

namespace Media {
class AudioBlockBuffer;
class ImageBuffer;
class RawAudioBlockBuffer;
}  // namespace Media

namespace Plugin {

class InputPlugin;

// An opened media file: what it holds and the reads of its frames and sound. Block n of the sound is the
// samples-per-second samples from sample n x samples per second (one second). A file holds the plug-in that
// opened it, so the plug-in (and its library) outlives it.
class InputFile {
 public:
  enum Flag : uint32_t { kVideo = 1, kAudio = 2 };
  // The highest sampling rate served: a second of sound is one block in memory, so the rate sizes an allocation.
  // Readers refuse a faster sound at open.
  static constexpr int32_t kMaxSamplesPerSecond = 768000;

  InputFile();
  virtual ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Frame n as a CPU image in the file's pixel format; the base throws "not implement.".
  virtual std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame);
  // Frame n for the renderer: a reader that has the decoder's 4:2:0 planes hands them on unpacked (format 106),
  // since the GPU converts them where it draws them; others give readVideo's image.
  virtual std::shared_ptr<Media::ImageBuffer> readVideoForDrawing(int32_t frame) { return readVideo(frame); }
  // One second of sound; the base throws "not implement.".
  virtual std::shared_ptr<Media::AudioBlockBuffer> readAudio(int32_t block);
  // Gives back what the picture decoder holds for the reads to come (its pictures) and the memory kept for the
  // pictures to come, once a run of reads has ended; the next read takes it up again and gives what it would have
  // given. On the thread that reads the pictures. The base holds nothing.
  virtual void releaseVideoDecoder() {}

  // The planar block of a second that a reader delivered interleaved. Sound the planar conversion does not take
  // (16-bit mono; PCM in containers of 1 or 3 to 8 bytes, each sample in its container's top bits; 64-bit float;
  // more than two channels) is turned into float of one or two channels first, more than two mixed to two by their
  // places in the WAVE channel order; any other format is refused. raw.bits is the container's size. The channel
  // mask names the places (one bit each, in channel order); without one the channels take the first places in turn.
  static std::shared_ptr<Media::AudioBlockBuffer> makeAudioBlock(const Media::RawAudioBlockBuffer& raw,
                                                                 uint32_t channelMask = 0);
  // Sets the raw buffer to one silent second in the file's sound format, its samples in containers of
  // containerBits (0: bits per sample); returns its size in bytes. A second past 32 bits of bytes (a rate the
  // reader did not bound) throws.
  uint32_t prepareAudioSecond(Media::RawAudioBlockBuffer& raw, int32_t containerBits = 0) const;

  std::shared_ptr<InputPlugin> plugin;  // set by the input service's open
  uint32_t flags = 0;
  // Video.
  int32_t frameCount = 0;
  int32_t pixelFormat = 0;  // a DXGI format code
  int32_t width = 0;
  int32_t height = 0;
  uint32_t rate = 0;
  uint32_t scale = 0;
  // Audio.
  int64_t sampleCount = 0;
  int32_t formatTag = 0;
  int32_t bitsPerSample = 0;
  int32_t channels = 0;
  int32_t samplesPerSecond = 0;
};

}  // namespace Plugin
