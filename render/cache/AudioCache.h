#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/input/InputService.h"
#include "render/cache/CacheKey.h"
#include "render/cache/PreLoadCache.h"
#include "system/Config.h"
#include "system/EventService.h"

namespace Media {
class AudioBlockBuffer;
class AudioBuffer;
}  // namespace Media

namespace Cache {

// Decoded sound in blocks of one second per source (block n holds samples n x rate to n x rate + rate - 1 at the
// source's own rate, planar float, one or two channels), bounded by "AudioCacheSize" MB (group "Cache"). Reads
// take any span of samples at any speed and offset by resampling from the blocks with a box filter. A scene's
// blocks are mixed by the audio render worker on the walk thread that preloads them.
class AudioCache {
 public:
  // Values are planar blocks: a file's AudioBlockBuffer or a scene's mixed AudioBuffer.
  using Store = System::PreLoadCache<AudioCacheKey, Media::AudioBuffer, SourceKeyHash>;
  static constexpr uint32_t kQueueBound = 8;

  // Where a sample position lies in the source: block, the sample inside it and the fraction of a source
  // sample (in units of 1/denominator), with the step per output sample in the same units.
  struct BlockPosition {
    int32_t blockIndex = 0;
    uint32_t blockSize = 0;
    uint32_t sampleIndex = 0;
    int32_t fraction = 0;
    uint32_t denominator = 0;
    int32_t step = 0;
  };
  // The block arithmetic: sample n counted at rate d, a source of rate c, an offset in seconds and a speed.
  static BlockPosition getBlockPosition(int64_t sample, uint32_t rate, uint32_t blockSize, double offset,
                                        double speed);

  AudioCache();
  ~AudioCache();
  AudioCache(const AudioCache&) = delete;
  AudioCache& operator=(const AudioCache&) = delete;

  // count samples (two channels) of the source from sample n at rate d, the source at offset + n / d x |speed|
  // seconds, reversed for a negative speed; empty when the source has no audio. Missing blocks read as silence
  // from where they start.
  std::unique_ptr<Media::AudioBlockBuffer> readAudio(const std::wstring& path, int64_t sample, uint32_t rate,
                                                     int32_t count, double offset, double speed);
  // Schedules every block the same read needs (mixing a scene's blocks now, on the calling walk thread).
  void preload(const std::wstring& path, int64_t sample, uint32_t rate, int32_t count, double offset, double speed);
  // The source's sampling rate, 0 when it has no sound.
  int32_t getSampleRate(const std::wstring& path);

  void setCacheSize(int32_t megabytes);
  int32_t getCacheSize() const { return audioCacheSize_; }
  void discard();

  Store& store() { return *store_; }

 private:
  std::shared_ptr<Media::AudioBuffer> getBlock(const std::wstring& path, bool scene, int32_t index);
  Store::Loader audioLoader(const AudioCacheKey& key);
  void onCurrentScene(int32_t sceneId);

  System::ServiceRef<Plugin::InputService> input_;
  System::Config config_{"Cache"};
  int32_t audioCacheSize_ = 64;
  System::Config::Int audioCacheSizeParameter_{config_, "AudioCacheSize", &audioCacheSize_, 64};
  System::Config::AutoSave autoSave_{config_};
  std::unique_ptr<Store> store_;
  System::ServiceRef<Event::EventService> events_;
  std::shared_ptr<AudioCache*> alive_;
};

}  // namespace Cache
