/*
 * Keeps the objects of dropped textures in a list under one mutex, newest at the front. giveBack
 * pushes to the front and evicts from the back once the byte limit is passed. take hands out the
 * first entry whose description matches and drops entries that no take has wanted for too long.
 * trim and clear shrink the list the same way.
 */
#include "platform/gpu/TexturePool.h"

#include "platform/gpu/TextureNative.h"

namespace Gpu {

TexturePool::TexturePool(VkDevice device, uint64_t limit) : device_(device), limit_(limit) {}

TexturePool::~TexturePool() { clear(); }

// Quality and overwritten are not compared, so descriptions that differ only in those share
// entries.
bool TexturePool::same(const Texture2DDesc& a, const Texture2DDesc& b) {
  return a.width == b.width && a.height == b.height && a.format == b.format && a.sample.count == b.sample.count &&
         a.bindFlags == b.bindFlags && a.cpuRead == b.cpuRead;
}

std::unique_ptr<Texture2D::Native> TexturePool::take(const Texture2DDesc& desc) {
  std::unique_ptr<Texture2D::Native> native;
  std::list<Entry> stale;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++takes_;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (!same(it->desc, desc)) continue;
      native = std::move(it->native);
      // A reused texture's bytes count as asked, as countMade counts a new one's.
      bytes_ -= native->bytes;
      asked_ += native->bytes;
      entries_.erase(it);
      ++reused_;
      break;
    }
    // The oldest are last.
    while (!entries_.empty() && takes_ - entries_.back().keptAt > kStaleTakes) {
      bytes_ -= entries_.back().native->bytes;
      stale.splice(stale.end(), entries_, std::prev(entries_.end()));
    }
  }
  // Entries are spliced out under the lock but destroyed after it, so other threads never wait on
  // Vulkan calls.
  destroy(stale);
  return native;
}

void TexturePool::destroy(std::list<Entry>& entries) {
  for (Entry& e : entries) e.native->release(device_);
  entries.clear();
}

void TexturePool::giveBack(const Texture2DDesc& desc, std::unique_ptr<Texture2D::Native> native) {
  if (!native) return;
  std::list<Entry> evicted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    native->pendingValue = 0;
    bytes_ += native->bytes;
    entries_.push_front(Entry{desc, std::move(native), takes_});
    while (bytes_ > limit_) {
      bytes_ -= entries_.back().native->bytes;
      evicted.splice(evicted.end(), entries_, std::prev(entries_.end()));
    }
  }
  destroy(evicted);
}

void TexturePool::countMade(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  asked_ += bytes;
}

void TexturePool::trim(uint64_t keep) {
  std::list<Entry> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (bytes_ > keep) {
      bytes_ -= entries_.back().native->bytes;
      gone.splice(gone.end(), entries_, std::prev(entries_.end()));
    }
  }
  destroy(gone);
}

void TexturePool::clear() {
  std::list<Entry> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    all.swap(entries_);
    bytes_ = 0;
  }
  destroy(all);
}

uint64_t TexturePool::keptBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

uint64_t TexturePool::reused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reused_;
}

uint64_t TexturePool::askedBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return asked_;
}

}  // namespace Gpu
