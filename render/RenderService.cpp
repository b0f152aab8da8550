#include "render/RenderService.h"

#include <malloc.h>

#include <mutex>

#include "edit/EditHooks.h"
#include "system/Exception.h"

namespace Render {

namespace {

// Every frame makes and frees images of several megabytes (an object's picture, filter results; on the software
// driver GPU memory is process memory). Left to the allocator's defaults each such block is a fresh mapping that
// the kernel fills page by page, and giving it back at once makes the next frame pay again: this churn was the
// largest cost of a frame. Blocks up to 32 MB (a 1920x1080 half-float picture is 16 MB) come from the heap instead,
// and freed memory stays for reuse unless a gigabyte of it lies unused at the top of a heap.
void keepFrameSizedBlocks() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  });
}

}  // namespace

RenderService::RenderService() {
  keepFrameSizedBlocks();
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

void RenderService::stop() {
  videoWorker.stop();
  audioWorker.stop();
}

}  // namespace Render
