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
class ImageBuffer;
}  // namespace Media

namespace Cache {

// Decoded still images and single frames of movie files and scenes, bounded by "ImageCacheSize" MB (group
// "Cache"). Files are decoded on the cache's loader thread; a scene's frame is rendered by the video render
// worker on the walk thread that preloads it, and put when its picture has been read back. Making a scene
// current drops that scene's frames.
class ImageCache {
 public:
  using Store = System::PreLoadCache<ImageCacheKey, Media::ImageBuffer, SourceKeyHash>;
  static constexpr uint32_t kQueueBound = 8;

  ImageCache();
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The still image of a file (key index 0), waiting for it; empty when it cannot be decoded.
  std::shared_ptr<Media::ImageBuffer> getImage(const std::wstring& path);
  void preloadImage(const std::wstring& path);
  // The frame of a movie file or scene at a time in seconds. A file's frame is limited to its frames (past the
  // end the last one, before the start the first); a scene's is not.
  std::shared_ptr<Media::ImageBuffer> getFrame(const std::wstring& path, double time);
  // Schedules the same frame: a file's on the loader thread; a scene's is rendered now, on the calling walk
  // thread, unless it is stored or already being rendered (then this waits for it).
  void preloadFrame(const std::wstring& path, double time);

  // Stores a new size in MB and applies it at once.
  void setCacheSize(int32_t megabytes);
  int32_t getCacheSize() const { return imageCacheSize_; }
  // The discard-cache step: waits for the queued loads, then drops every stored entry.
  void discard();
  // Queues, behind the loads, the release of the open movies' picture decoders (InputService::
  // releaseVideoDecoders): on the loader thread, which reads every movie's pictures; then the allocator returns
  // its free pages. Returns at once.
  void releaseVideoDecoders();

  Store& store() { return *store_; }
  // What an entry costs: the image's whole block (a 4:2:0 picture's chroma planes included), which is larger than
  // its pixels when a movie reader gave it a kept block of a larger picture.
  static uint64_t bytesOf(const Media::ImageBuffer& image);

 private:
  // The frame number of a time in a source: the file's frame (limited), or the scene's frame; false when the
  // source has no frames.
  bool frameOf(const std::wstring& path, double time, int32_t& frame, bool& scene);
  Store::Loader frameLoader(const ImageCacheKey& key);
  void onCurrentScene(int32_t sceneId);

  System::ServiceRef<Plugin::InputService> input_;
  System::Config config_{"Cache"};
  int32_t imageCacheSize_ = 768;
  System::Config::Int imageCacheSizeParameter_{config_, "ImageCacheSize", &imageCacheSize_, 768};
  System::Config::AutoSave autoSave_{config_};
  std::unique_ptr<Store> store_;
  System::ServiceRef<Event::EventService> events_;
  std::shared_ptr<ImageCache*> alive_;
};

}  // namespace Cache
