#include "render/cache/ImageCache.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "edit/Scene.h"
#include "media/gpu/ImageBuffer.h"
#include "plugin/input/InputFile.h"
#include "render/RenderService.h"
#include "render/cache/CacheInstance.h"
#include "render/cache/ClaimGuard.h"
#include "system/Log.h"

namespace Cache {
namespace {

// rate x time / scale rounded to the nearest, halves away from zero, as a 32-bit frame number.
int32_t frameAt(double rate, double scale, double time) {
  const double frame = std::round(rate * time / scale);
  return static_cast<int32_t>(std::clamp(frame, -2147483648.0, 2147483647.0));
}

// The scene frames whose nested walk runs on this thread right now. A preload of one of them from inside that
// walk is the scene reaching itself: waiting for it would wait for the walk that waits.
thread_local std::vector<ImageCacheKey> renderingKeys;

}  // namespace

uint64_t ImageCache::bytesOf(const Media::ImageBuffer& image) {
  return std::max<uint64_t>(image.pixels.capacity, image.pixels.size);
}

ImageCache::ImageCache() {
  config_.load();
  store_ = std::make_unique<Store>(static_cast<uint64_t>(std::max(imageCacheSize_, 0)) << 20, kQueueBound);
  alive_ = std::make_shared<ImageCache*>(this);
  std::weak_ptr<ImageCache*> alive = alive_;
  events_->currentSceneListeners.push_back([alive](int sceneId) {
    if (auto self = alive.lock()) (*self)->onCurrentScene(sceneId);
  });
}

ImageCache::~ImageCache() {
  alive_.reset();
  store_->stop();
}

void ImageCache::onCurrentScene(int32_t sceneId) {
  const std::wstring path = CacheInstance::makeScenePath(sceneId);
  std::lock_guard<std::mutex> lock(store_->mutex());
  store_->clearIf([&path](const ImageCacheKey& key) { return key.path == path; });
}

ImageCache::Store::Loader ImageCache::frameLoader(const ImageCacheKey& key) {
  Store* store = store_.get();
  Plugin::InputService* input = &*input_;
  return [store, input, key] {
    std::shared_ptr<Plugin::InputFile> file = input->getInputFile(key.path, Plugin::InputService::kVideo);
    if (!file) return;
    std::shared_ptr<Media::ImageBuffer> image = file->readVideoForDrawing(key.index);
    if (image) store->put(key, image, bytesOf(*image));
  };
}

std::shared_ptr<Media::ImageBuffer> ImageCache::getImage(const std::wstring& path) {
  if (path.empty()) return {};
  const ImageCacheKey key{{path, 0}};
  return store_->get(key, frameLoader(key));
}

void ImageCache::preloadImage(const std::wstring& path) {
  if (path.empty()) return;
  const ImageCacheKey key{{path, 0}};
  store_->preload(key, frameLoader(key));
}

bool ImageCache::frameOf(const std::wstring& path, double time, int32_t& frame, bool& scene) {
  scene = CacheInstance::isScenePath(path);
  if (scene) {
    std::shared_ptr<Edit::Scene> found = CacheInstance::findScene(path);
    if (!found || found->videoScale == 0) return false;
    frame = frameAt(found->videoRate, found->videoScale, time);
    return true;
  }
  std::shared_ptr<Plugin::InputFile> file = input_->getInputFile(path, Plugin::InputService::kVideo);
  if (!file || file->scale == 0) return false;
  frame = frameAt(file->rate, file->scale, time);
  frame = std::max(std::min(frame, file->frameCount - 1), 0);
  return true;
}

std::shared_ptr<Media::ImageBuffer> ImageCache::getFrame(const std::wstring& path, double time) {
  int32_t frame = 0;
  bool scene = false;
  if (path.empty() || !frameOf(path, time, frame, scene)) return {};
  const ImageCacheKey key{{path, frame}};
  // A scene's frame is put by the render that the pre-input pass started; without one nobody makes it.
  return store_->get(key, scene ? Store::Loader() : frameLoader(key));
}

void ImageCache::preloadFrame(const std::wstring& path, double time) {
  int32_t frame = 0;
  bool scene = false;
  if (path.empty() || !frameOf(path, time, frame, scene)) return;
  const ImageCacheKey key{{path, frame}};
  if (!scene) {
    store_->preload(key, frameLoader(key));
    return;
  }
  if (std::find(renderingKeys.begin(), renderingKeys.end(), key) != renderingKeys.end()) {
    System::Log::warn("Cache::ImageCache::preloadFrame", L"recursive scene. [%s] frame=%d", path.c_str(), frame);
    // The inner object reads nothing; the outer one gets the frame once its render is put.
    store_->abandon(key);
    return;
  }
  auto [value, claimed] = store_->claim(key);
  if (!claimed) return;
  auto guard = std::make_shared<ClaimGuard<Store, ImageCacheKey>>(*store_, key);
  Render::RenderService* render = Render::RenderService::instance();
  std::shared_ptr<Edit::Scene> target = CacheInstance::findScene(path);
  if (!render || !target) return;  // the guard gives the key up
  renderingKeys.push_back(key);
  struct Pop {
    ~Pop() { renderingKeys.pop_back(); }
  } pop;
  render->videoWorker.renderSceneImage(target, frame, [guard](const std::shared_ptr<Media::ImageBuffer>& image) {
    if (image) guard->put(image, bytesOf(*image));
  });
}

void ImageCache::setCacheSize(int32_t megabytes) {
  imageCacheSize_ = megabytes;
  store_->setLimit(static_cast<uint64_t>(std::max(megabytes, 0)) << 20);
}

void ImageCache::releaseVideoDecoders() {
  Plugin::InputService* input = &*input_;
  store_->loaderThread().addTask(0, [input] {
    input->releaseVideoDecoders();
    // What the decoders and the frames in flight gave back: the allocator returns the free pages of every heap.
    malloc_trim(0);
  });
}

void ImageCache::discard() {
  store_->loaderThread().flush();
  store_->clearAll();
}

}  // namespace Cache
