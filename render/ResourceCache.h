#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Media {
class ResourceBuffer;
}  // namespace Media

namespace Render {

// The named GPU images of one frame request ("tempbuffer", "cache:..." of scripts, mask images), least recently
// used first to go once the total of their sizes (pixels) passes the limit. Created with the request, used by the
// effects on the object thread; no lock: the walk does not touch it while the object tasks run.
class ResourceCache {
 public:
  using Image = std::shared_ptr<Media::ResourceBuffer>;

  explicit ResourceCache(int64_t limit);
  ~ResourceCache();
  ResourceCache(const ResourceCache&) = delete;
  ResourceCache& operator=(const ResourceCache&) = delete;

  // The image stored under the name, made most recently used; empty when absent.
  Image get(std::string_view name);
  // Stores the image under the name (replacing an entry of that name) as the most recently used, then trims.
  void put(std::string_view name, Image image, int64_t size);
  // Drops the least recently used entries while the total exceeds the limit.
  void trim();
  // The stored image when it is exactly width x height, else a new one in the working format; stored again
  // (size width x height) either way.
  Image getOrCreate(std::string_view name, uint32_t width, uint32_t height);

  int64_t getLimit() const { return limit_; }
  int64_t getTotal() const { return total_; }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    int64_t size;
    Image image;
    std::string name;
  };
  // FNV-1a over the name's bytes.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  using Index = std::unordered_map<std::string, std::list<Entry>::iterator, NameHash, std::equal_to<>>;

  void erase(Index::iterator position);

  std::list<Entry> entries_;  // most recently used first
  Index index_;
  int64_t limit_;
  int64_t total_ = 0;
};

}  // namespace Render
