/*
 * Keeps named images in a list ordered by use, with a hash index from name to list position so
 * lookups are constant time. get and put move an entry to the front, and trim evicts from the back
 * while the summed sizes exceed the limit.
 */
#include "render/ResourceCache.h"

#include <algorithm>

#include "media/gpu/ResourceBuffer.h"

namespace Render {

size_t ResourceCache::NameHash::operator()(std::string_view name) const {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

ResourceCache::ResourceCache(int64_t limit) : index_(8), limit_(limit) {
  index_.max_load_factor(1.0f);
  trim();
}

ResourceCache::~ResourceCache() = default;

// The total is reduced before the entry goes; the index key is its own string, so erasing the list
// entry first leaves it valid.
void ResourceCache::erase(Index::iterator position) {
  total_ -= position->second->size;
  entries_.erase(position->second);
  index_.erase(position);
}

ResourceCache::Image ResourceCache::get(std::string_view name) {
  const auto found = index_.find(name);
  if (found == index_.end()) return {};
  // splice moves the node without invalidating iterators, so the index entry stays correct.
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->image;
}

void ResourceCache::put(std::string_view name, Image image, int64_t size) {
  const auto found = index_.find(name);
  // Removing the old entry first keeps one entry per name and keeps its size out of the total.
  if (found != index_.end()) erase(found);
  entries_.push_front(Entry{size, std::move(image), std::string(name)});
  index_.emplace(entries_.front().name, entries_.begin());
  total_ += size;
  trim();
}

void ResourceCache::trim() {
  while (total_ > limit_ && !entries_.empty()) {
    // The back of the list is the least recently used entry.
    erase(index_.find(entries_.back().name));
  }
}

ResourceCache::Image ResourceCache::getOrCreate(std::string_view name, uint32_t width, uint32_t height) {
  // Sides beyond the GPU's limit are clamped as the image clamps them, so a hit stays a hit.
  width = std::min(width, Media::ResourceBuffer::kMaxSide);
  height = std::min(height, Media::ResourceBuffer::kMaxSide);
  Image image = get(name);
  if (!image || image->width != width || image->height != height) {
    image = std::make_shared<Media::ResourceBuffer>(width, height);
  }
  // The 64-bit product avoids overflow (4000 x 3000 gives 12000000). The returned shared image
  // stays valid even if trim evicts it at once.
  put(name, image, static_cast<int64_t>(width) * height);
  return image;
}

}  // namespace Render
