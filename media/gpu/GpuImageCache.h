#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Gpu {
class ShaderResourceView;
class Texture2D;
}  // namespace Gpu

namespace Media {

class ImageBuffer;
class ResourceBuffer;

// Still pictures on the GPU, converted into the working format and premultiplied once: an image file, a mask or a
// scene picture shown on every frame is uploaded once and then only drawn. An entry belongs to one CPU image
// object (the image cache hands the same object while the picture is unchanged) and goes when that object goes,
// when the working format or the YUV matrix setting changes, or when the least recently used entries pass the
// bound. Images made from an entry share its texture and copy it before they write into it.
//
// The entries hold layer objects, not images of the media layer: an image holds the Direct3D service, which owns
// this cache.
class GpuImageCache {
 public:
  static constexpr uint64_t kDefaultLimit = uint64_t{160} << 20;

  explicit GpuImageCache(uint64_t limit = kDefaultLimit);
  ~GpuImageCache();
  GpuImageCache(const GpuImageCache&) = delete;
  GpuImageCache& operator=(const GpuImageCache&) = delete;

  // An image sharing the converted picture of the CPU image; converted now when it is not kept.
  std::unique_ptr<ResourceBuffer> get(const std::shared_ptr<const ImageBuffer>& image);
  // Drops every entry.
  void clear();

  // Conversions made since the cache was made (each one an upload of a picture).
  uint64_t conversions() const;
  size_t entryCount() const;

 private:
  struct Entry {
    const ImageBuffer* key = nullptr;
    std::weak_ptr<const ImageBuffer> source;
    int workingFormat = 0;
    int matrixSetting = 0;
    std::shared_ptr<Gpu::Texture2D> texture;
    std::shared_ptr<Gpu::ShaderResourceView> view;
    uint64_t bytes = 0;
  };
  // Under the mutex: drops entries whose image went, then the least recently used ones over the bound.
  void trim();

  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<const ImageBuffer*, std::list<Entry>::iterator> index_;
  uint64_t bytes_ = 0;
  uint64_t limit_;
  uint64_t conversions_ = 0;
};

}  // namespace Media
