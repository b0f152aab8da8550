#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/av/AvSourceReader.h"

namespace Media {

class ImageBuffer;
class AudioBlockBuffer;
class RawAudioBlockBuffer;

// Decodes one stream of a media file: video frames as CPU images (YUY2 or 32-bit BGRX), or audio as blocks of
// one second. A caller opens the file, selects one stream, reads the info fields, then asks for frames or
// seconds in any order; the reader serves forward requests by decoding on and seeks only when it must (sound
// asked for more than a few seconds ahead of what it holds is moved to, as pictures have aimed reads). Times are in
// units of 100 ns. One thread uses a reader at a time.
class MediaSourceReader {
 public:
  static constexpr int32_t kFirstVideoStream = Platform::AvSourceReader::kFirstVideoStream;
  static constexpr int32_t kFirstAudioStream = Platform::AvSourceReader::kFirstAudioStream;

  struct VideoInfo {
    int32_t format = 0;  // DXGI: 107 YUY2, 88 BGRX
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;  // bytes per row, top row first
    uint32_t rate = 0;    // frame rate numerator
    uint32_t scale = 0;   // frame rate denominator
    uint32_t bytesPerPixel = 0;
  };
  struct AudioInfo {
    int32_t format = 0;  // WAVE tag: 3 float, 1 PCM
    int32_t bits = 0;
    int32_t channels = 0;
    int32_t rate = 0;
    int32_t blockAlign = 0;
    uint32_t channelMask = 0;  // the WAVE speaker places of the channels, one bit each; 0 when unknown
  };

  std::wstring path;
  bool hasVideo = false;
  bool hasAudio = false;
  int64_t length = 0;  // frames after getVideoInfo, samples per channel after getAudioInfo
  VideoInfo video;
  AudioInfo audio;
  std::unique_ptr<Platform::AvSourceReader> source;
  int64_t duration = 0;
  int32_t stream = kFirstVideoStream;
  std::shared_ptr<Platform::AvSourceReader::Sample> cachedSample;
  int64_t cachedTime = 0;
  int64_t cachedDuration = 0;
  int64_t lastRequest = 0;
  int64_t cachedStart = 0;  // audio: index of the cached sample's first sample
  int64_t cachedCount = 0;  // audio: samples in the cached sample; 0 when none is cached

  MediaSourceReader();
  ~MediaSourceReader();
  MediaSourceReader(const MediaSourceReader&) = delete;
  MediaSourceReader& operator=(const MediaSourceReader&) = delete;

  // False (after the ERROR line of the failure) when the file cannot be read.
  bool open(const std::wstring& path);
  // Whether files of the container of that short name ("matroska", "mov", "wav", ...) can be read at all.
  static bool readsContainer(const char* name) { return Platform::AvSourceReader::hasContainer(name); }
  bool selectVideoStream();
  bool selectAudioStream();
  void setVideoDecode();
  void setAudioDecode();
  void enableVideoProcessing();
  void getVideoInfo();
  void getAudioInfo();

  // The frame as an image; empty when no frame could be decoded. Past the end: the last frame. With planes, an
  // 8-bit 4:2:0 picture comes as the decoder's planes (format 106), not packed; other pictures as without.
  std::shared_ptr<ImageBuffer> readVideo(int32_t frame, bool planes = false);
  // The second that starts at second x 1 s; what the stream does not hold stays silent.
  std::shared_ptr<AudioBlockBuffer> readAudio(int32_t second);
  // The same second as the stream delivers it, interleaved in the layout it starts in (of any channel count);
  // returns the channel mask of that layout (AudioInfo::channelMask).
  uint32_t readAudioSecond(int32_t second, RawAudioBlockBuffer& raw);

  // Gives back what the reads keep for the pictures to come, once a run of reads has ended: the decoder's pictures
  // (Platform::AvSourceReader::releaseVideoDecoder) and the blocks of planar pictures that have gone, which are
  // not kept again until the next planar read. The next read gives what it would have given.
  void releaseVideoMemory();
  // The bytes of the blocks kept for the next planar pictures.
  uint64_t keptPlaneBytes() const;

  // Inner steps of the reads: the seeking rule, and decoding on to the wanted sample.
  void seekVideoPosition(int64_t target);
  void seekAudioPosition(int64_t target);
  // Decodes on until the picture on screen at frame x video.scale / video.rate, judged in the stream's clock;
  // a negative frame compares the 100 ns moment target instead.
  void getVideoSample(int64_t target, int32_t frame);
  void getAudioSample(int64_t position);

 private:
  // The blocks of planar pictures that have gone, for the next ones (a few; see readVideo).
  struct PlaneBlocks;
  std::shared_ptr<PlaneBlocks> planeBlocks_;
  // Applies the seeking rule; true when the reader must move to the (clamped) target.
  bool mustSeek(int64_t& target);
  // The last move the rule asked for was only to reach sound far ahead sooner: decoding on would reach it too. The
  // file refused such a move: none is tried again.
  bool onlyFarAhead_ = false;
  bool farMovesRefused_ = false;
  void select(int32_t id, const char* place);
};

}  // namespace Media
