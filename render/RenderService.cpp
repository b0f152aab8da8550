#include "render/RenderService.h"

#include "edit/EditHooks.h"
#include "system/Exception.h"

namespace Render {

RenderService::RenderService() {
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
