#include "render/RenderService.h"

#include <malloc.h>

#include <mutex>

#include "edit/EditHooks.h"
#include "render/cache/CacheService.h"
#include "system/Exception.h"

namespace Render {

namespace {

// Every frame makes and frees images of several megabytes (an object's picture, filter results; on the software
// driver GPU memory is process memory). The GPU layer's texture pool and upload ring, the readers' plane blocks and
// the read-back's staging keep the blocks worth keeping, each within its bound; whatever else is freed goes back to
// the system. Left to its defaults the allocator raises its threshold for a mapping of its own to the largest block
// freed, so picture-sized blocks would then come from the heaps, where a freed one stays behind live ones of other
// threads and the process keeps hundreds of MB that nothing uses. A fixed threshold keeps such blocks mapped apart.
void returnLargeBlocks() {
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1024 * 1024); });
}

}  // namespace

RenderService::RenderService() {
  returnLargeBlocks();
  // The preview's view commands of the edit model store their settings in the picture worker's group.
  Edit::EditHooks::get().setRenderViewSetting = [this](const char* key, int32_t value) {
    videoWorker.setViewSetting(key, value);
  };
}

RenderService::~RenderService() {
  Edit::EditHooks::get().setRenderViewSetting = nullptr;
  stop();
}

RenderService& RenderService::Get() {
  RenderService* service = instance();
  if (!service) throw System::Exception::fromMessage("Render::RenderService::Get", "render service not created.");
  return *service;
}

void RenderService::releaseRunMemory() {
  videoWorker.getWalkThread().addTask(static_cast<int32_t>(RenderTaskType::OneOff), [this] {
    videoWorker.releaseRunMemory();
    // The allocator returns its free pages (of every thread's heap) once, after the decoders' pictures went too.
    Cache::CacheService* caches = Cache::CacheService::instance();
    if (caches && caches->imageCache) {
      caches->imageCache->releaseVideoDecoders();
    } else {
      malloc_trim(0);
    }
  });
}

void RenderService::stop() {
  videoWorker.stop();
  audioWorker.stop();
}

}  // namespace Render
