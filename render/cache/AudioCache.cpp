/*
 * Serves sound from one-second decoded blocks kept in a PreLoadCache. getBlockPosition turns an
 * output sample number, output rate, offset and speed into a block, a source sample and a
 * fraction, and readAudio walks the blocks from there, averaging the source samples under each
 * output sample's span. A file's blocks are made by a loader given to the store. A scene's blocks
 * are only put through the audio render worker, started from preload, which claims each key and
 * refuses a scene already mixing on the same thread. A scene's blocks are dropped when the
 * current-scene event names it, and the store follows the configured size limit.
 */
#include "render/cache/AudioCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "edit/Scene.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "plugin/input/InputFile.h"
#include "render/RenderService.h"
#include "render/cache/CacheInstance.h"
#include "render/cache/ClaimGuard.h"
#include "system/Log.h"

namespace Cache {
namespace {

// The scene blocks whose nested walks run on this thread right now (see the image cache).
thread_local std::vector<AudioCacheKey> renderingKeys;

uint64_t sizeOf(const Media::AudioBuffer& block) {
  // Four bytes per float sample; negative channel or sample counts count as zero.
  return static_cast<uint64_t>(std::max(block.channels, 0)) * static_cast<uint64_t>(std::max(block.samples, 0)) * 4;
}

// A cleared block of count samples in two channels.
std::unique_ptr<Media::AudioBlockBuffer> makeStereo(int32_t count) {
  Media::RawAudioBlockBuffer none;
  none.format = Media::kWaveFormatIeeeFloat;
  none.bits = 32;
  none.channels = 2;
  auto block = std::make_unique<Media::AudioBlockBuffer>(none);
  // The clear makes any output sample that is never written read as silence.
  block->allocate(std::max(count, 0), 2);
  block->clear();
  return block;
}

void reverseFirst(Media::AudioBlockBuffer& block, int32_t count) {
  // The result always has two channels, and count never exceeds its length.
  for (int channel = 0; channel < 2; ++channel) {
    float* data = block.getChannelData(channel);
    std::reverse(data, data + count);
  }
}

}  // namespace

AudioCache::BlockPosition AudioCache::getBlockPosition(int64_t sample, uint32_t rate, uint32_t blockSize,
                                                       double offset, double speed) {
  BlockPosition position;
  position.blockSize = blockSize;
  position.denominator = rate;
  if (rate == 0 || blockSize == 0) return position;
  // step is the source rate times |speed|, so it is never negative. With speed 1 and a 44100 Hz
  // source, step is 44100.
  const int64_t step = speed == 1.0 ? int64_t{blockSize} : std::llabs(std::llround(blockSize * speed));
  position.step = static_cast<int32_t>(std::min<int64_t>(step, INT32_MAX));
  // p counts source samples in units of 1/rate. For sample 48000 at rate 48000 and step 44100, p /
  // 48000 gives 44100, that is block 1, sample 0, fraction 0.
  int64_t p = step * sample;
  if (offset != 0.0) {
    // The offset in seconds adds rate x blockSize x offset units, which is blockSize x offset
    // source samples. A result below 0 is clamped to the start.
    p += std::llround(static_cast<double>(static_cast<uint64_t>(rate) * blockSize) * offset);
    if (p < 0) p = 0;
  }
  const int64_t q = p / static_cast<int64_t>(rate);
  position.fraction = static_cast<int32_t>(p % static_cast<int64_t>(rate));
  position.blockIndex = static_cast<int32_t>(q / blockSize);
  position.sampleIndex = static_cast<uint32_t>(q % blockSize);
  return position;
}

AudioCache::AudioCache() {
  config_.load();
  // The size limit is the configured megabytes shifted into bytes.
  store_ = std::make_unique<Store>(static_cast<uint64_t>(std::max(audioCacheSize_, 0)) << 20, kQueueBound);
  // Listeners hold only a weak pointer, so an event arriving after destruction finds it expired
  // and does nothing.
  alive_ = std::make_shared<AudioCache*>(this);
  std::weak_ptr<AudioCache*> alive = alive_;
  events_->currentSceneListeners.push_back([alive](int sceneId) {
    if (auto self = alive.lock()) (*self)->onCurrentScene(sceneId);
  });
}

AudioCache::~AudioCache() {
  // The pointer is released first, so no new listener call can reach this object while the store
  // stops.
  alive_.reset();
  store_->stop();
}

void AudioCache::onCurrentScene(int32_t sceneId) {
  const std::wstring path = CacheInstance::makeScenePath(sceneId);
  std::lock_guard<std::mutex> lock(store_->mutex());
  // The entries whose path is the scene's path are cleared while the store's mutex is held.
  store_->clearIf([&path](const AudioCacheKey& key) { return key.path == path; });
}

AudioCache::Store::Loader AudioCache::audioLoader(const AudioCacheKey& key) {
  Store* store = store_.get();
  Plugin::InputService* input = &*input_;
  // The loader captures raw store and service pointers and a copy of the key. It puts nothing when
  // the file cannot be opened or the block cannot be read.
  return [store, input, key] {
    std::shared_ptr<Plugin::InputFile> file = input->getInputFile(key.path, Plugin::InputService::kAudio);
    if (!file) return;
    std::shared_ptr<Media::AudioBlockBuffer> block = file->readAudio(key.index);
    if (block) store->put(key, block, sizeOf(*block));
  };
}

int32_t AudioCache::getSampleRate(const std::wstring& path) {
  if (path.empty()) return 0;
  if (CacheInstance::isScenePath(path)) {
    std::shared_ptr<Edit::Scene> scene = CacheInstance::findScene(path);
    return scene ? std::max(scene->audioRate, 0) : 0;
  }
  std::shared_ptr<Plugin::InputFile> file = input_->getInputFile(path, Plugin::InputService::kAudio);
  return file ? std::max(file->samplesPerSecond, 0) : 0;
}

std::shared_ptr<Media::AudioBuffer> AudioCache::getBlock(const std::wstring& path, bool scene, int32_t index) {
  // A negative index reads as a missing block, which gives silence.
  if (index < 0) return {};
  const AudioCacheKey key{{path, index}};
  // A scene's block is put by the render that the pre-input pass started; without one nobody makes it.
  return store_->get(key, scene ? Store::Loader() : audioLoader(key));
}

std::unique_ptr<Media::AudioBlockBuffer> AudioCache::readAudio(const std::wstring& path, int64_t sample, uint32_t rate,
                                                               int32_t count, double offset, double speed) {
  // The source rate is also the block size, since each block holds one second.
  const int32_t c = getSampleRate(path);
  if (c <= 0) return {};
  std::unique_ptr<Media::AudioBlockBuffer> result = makeStereo(count);
  const bool scene = CacheInstance::isScenePath(path);
  const BlockPosition position = getBlockPosition(sample, rate, static_cast<uint32_t>(c), offset, speed);
  int32_t blockIndex = position.blockIndex;
  std::shared_ptr<Media::AudioBuffer> block = getBlock(path, scene, blockIndex);
  // Without a first block, or with a zero step or count, the cleared buffer is returned.
  if (!block || position.step == 0 || count <= 0) return result;

  const float* left = nullptr;
  const float* right = nullptr;
  uint32_t held = 0;
  auto bind = [&] {
    left = block->getChannelData(0);
    // A mono block feeds both output channels.
    right = block->channels == 2 ? block->getChannelData(1) : left;
    held = static_cast<uint32_t>(std::max(block->samples, 0));
  };
  bind();
  float* outLeft = result->getChannelData(0);
  float* outRight = result->getChannelData(1);
  const int64_t d = rate;
  const int64_t g = position.step;
  // remaining is the number of units left before the current source sample ends, starting after
  // the fraction already passed.
  int64_t remaining = d - position.fraction;
  uint32_t current = position.sampleIndex;
  for (int32_t j = 0; j < count; ++j) {
    // Each output sample covers g units of the source. With g 44100 and rate 48000, that is
    // 44100/48000 of one source sample, split over at most two of them.
    int64_t t = g;
    float sumLeft = 0.0f;
    float sumRight = 0.0f;
    while (t > 0) {
      // The next block is fetched when a sample of it is needed: a block that cannot be had silences what follows
      // it, not the last sample before it.
      if (current >= static_cast<uint32_t>(c)) {
        block = getBlock(path, scene, ++blockIndex);
        current = 0;
        if (!block) {
          // The rest is silence; what was read still runs backwards for a negative speed.
          if (speed < 0) reverseFirst(*result, j);
          return result;
        }
        bind();
      }
      // take is the part of the span that falls inside the current source sample.
      const int64_t take = std::min(t, remaining);
      // A block shorter than a second reads as silence after its last sample.
      const float l = current < held ? left[current] : 0.0f;
      const float r = current < held ? right[current] : 0.0f;
      // When the whole span falls in one source sample, that sample is added with weight 1.
      if (take == g) {
        sumLeft += l;
        sumRight += r;
      } else {
        // A partial overlap adds the sample in proportion, such as half of it when take is g/2.
        const float weight = static_cast<float>(take) / static_cast<float>(g);
        sumLeft += l * weight;
        sumRight += r * weight;
      }
      remaining -= take;
      t -= take;
      // Once a source sample is used up, the read moves to the next one, and the next block is
      // fetched on demand at the top of the loop.
      if (remaining == 0) {
        ++current;
        remaining = d;
      }
    }
    outLeft[j] = sumLeft;
    outRight[j] = sumRight;
  }
  // The samples were read forwards, so reversing the buffer gives the negative-speed order.
  if (speed < 0) reverseFirst(*result, count);
  return result;
}

void AudioCache::preload(const std::wstring& path, int64_t sample, uint32_t rate, int32_t count, double offset,
                         double speed) {
  const int32_t c = getSampleRate(path);
  if (c <= 0) return;
  const bool scene = CacheInstance::isScenePath(path);
  std::shared_ptr<Edit::Scene> target = scene ? CacheInstance::findScene(path) : nullptr;
  if (scene && !target) return;
  const int32_t first = getBlockPosition(sample, rate, static_cast<uint32_t>(c), offset, speed).blockIndex;
  // The last block is where the sample just past the read lies, so the block holding that end
  // position is covered too.
  const int32_t last =
      getBlockPosition(sample + std::max(count, 0), rate, static_cast<uint32_t>(c), offset, speed).blockIndex;
  for (int32_t i = std::max(first, 0); i <= last; ++i) {
    const AudioCacheKey key{{path, i}};
    if (!scene) {
      store_->preload(key, audioLoader(key));
      continue;
    }
    // A key already being mixed on this thread would start its own mix again, so the key is given
    // up instead of claimed.
    if (std::find(renderingKeys.begin(), renderingKeys.end(), key) != renderingKeys.end()) {
      System::Log::warn("Cache::AudioCache::preload", L"recursive scene. [%s] block=%d", path.c_str(), i);
      store_->abandon(key);
      continue;
    }
    auto [value, claimed] = store_->claim(key);
    // Another caller already holds or has the block.
    if (!claimed) continue;
    // The guard is shared so the completion callback can hold it; putting through it is what hands
    // the claimed key its value.
    auto guard = std::make_shared<ClaimGuard<Store, AudioCacheKey>>(*store_, key);
    Render::RenderService* render = Render::RenderService::instance();
    if (!render) continue;  // the guard gives the key up
    renderingKeys.push_back(key);
    // Pop removes the key when the iteration ends, on every path, including a throw from the
    // worker.
    struct Pop {
      ~Pop() { renderingKeys.pop_back(); }
    } pop;
    render->audioWorker.createSceneAudioBlock(target, i, [guard](const std::shared_ptr<Media::AudioBuffer>& block) {
      if (block) guard->put(block, sizeOf(*block));
    });
  }
}

void AudioCache::setCacheSize(int32_t megabytes) {
  audioCacheSize_ = megabytes;
  // The store's limit follows at once, in bytes; a negative size counts as 0.
  store_->setLimit(static_cast<uint64_t>(std::max(megabytes, 0)) << 20);
}

void AudioCache::discard() {
  store_->loaderThread().flush();
  store_->clearAll();
}

}  // namespace Cache
