/*
 * Caches GPU textures converted from CPU images, keyed by the image object's address, and hands
 * out `ResourceBuffer`s that share them. A list ordered from most to least recently used holds the
 * entries, and a hash map from address to list position finds them. Both are guarded by one mutex,
 * with `bytes_` tracking their total size. `get` looks an image up under the lock, converts it
 * with the lock released, and inserts the result under the lock again. `trim` then drops entries
 * whose image is gone, and then the oldest ones, until the total fits the limit.
 */
#include "media/gpu/GpuImageCache.h"

#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Texture2D.h"

namespace Media {
namespace {

uint64_t bytesOf(const ResourceBuffer& image) {
  // The size is an estimate: 8 bytes a texel for formats 10, 11 and 13, and 4 for the rest. For
  // example, 1920 x 1080 at 4 bytes gives 8,294,400 bytes.
  const uint64_t texel = image.format == 10 || image.format == 11 || image.format == 13 ? 8 : 4;
  return uint64_t(image.width) * image.height * texel;
}

}  // namespace

GpuImageCache::GpuImageCache(uint64_t limit) : limit_(limit) {}

GpuImageCache::~GpuImageCache() = default;

std::unique_ptr<ResourceBuffer> GpuImageCache::get(const std::shared_ptr<const ImageBuffer>& image) {
  if (!image) return nullptr;
  Direct3DService& direct3D = Direct3DService::Get();
  const int workingFormat = direct3D.pixelFormat;
  const int matrixSetting = direct3D.settings.inputMatrix();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto found = index_.find(image.get()); found != index_.end()) {
      // A hit moves the entry to the front. A stale entry, whose image is gone or whose working
      // format or matrix setting has changed, is removed so a new conversion replaces it.
      Entry& entry = *found->second;
      // The same address may be a new image after the old one went: the weak reference tells them apart.
      if (entry.source.lock() == image && entry.workingFormat == workingFormat &&
          entry.matrixSetting == matrixSetting) {
        entries_.splice(entries_.begin(), entries_, found->second);
        return ResourceBuffer::createShared(workingFormat, entry.texture, entry.view);
      }
      bytes_ -= entry.bytes;
      entries_.erase(found->second);
      index_.erase(found);
    }
  }
  // Converted outside the lock: render threads may convert other pictures meanwhile.
  std::unique_ptr<ResourceBuffer> converted = ResourceBuffer::createFromImage(image.get());
  // A failed conversion, or one with no texture, is returned as is: nothing is cached and
  // `conversions_` is not counted.
  if (!converted || !converted->texture) return converted;
  Entry entry{image.get(), image, workingFormat, matrixSetting, converted->texture,
              converted->createShaderResourceView(), bytesOf(*converted)};
  std::unique_ptr<ResourceBuffer> shared = ResourceBuffer::createShared(converted->format, entry.texture, entry.view);
  std::lock_guard<std::mutex> lock(mutex_);
  ++conversions_;
  // An entry larger than the whole limit is never stored. The returned buffer still holds the
  // texture through its shared reference, so it lasts for this one use.
  if (entry.bytes > limit_) return shared;  // too large to keep: used once
  if (auto found = index_.find(image.get()); found != index_.end()) {  // converted by another thread meanwhile
    bytes_ -= found->second->bytes;
    entries_.erase(found->second);
    index_.erase(found);
  }
  bytes_ += entry.bytes;
  entries_.push_front(std::move(entry));
  index_[image.get()] = entries_.begin();
  // `trim` runs under the lock taken above, as it requires.
  trim();
  return shared;
}

void GpuImageCache::trim() {
  // The first pass removes entries whose CPU image has expired, wherever they sit in the list. The
  // second pass evicts from the back, the least recently used, until `bytes_` is within the limit.
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->source.expired()) {
      bytes_ -= it->bytes;
      index_.erase(it->key);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  while (bytes_ > limit_ && !entries_.empty()) {
    bytes_ -= entries_.back().bytes;
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
}

void GpuImageCache::clear() {
  // `entries` is declared before the lock, so it is destroyed after the lock is released: the
  // textures are freed outside the mutex.
  std::list<Entry> entries;
  std::lock_guard<std::mutex> lock(mutex_);
  entries.swap(entries_);
  index_.clear();
  bytes_ = 0;
}

uint64_t GpuImageCache::conversions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return conversions_;
}

size_t GpuImageCache::entryCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

}  // namespace Media
