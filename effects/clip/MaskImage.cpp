#include "effects/clip/MaskImage.h"

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMaskSelect.h"
#include "media/decode/ImageService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/FigureList.h"
#include "media/resource/ResourceService.h"
#include "media/resource/ResourceServiceRef.h"
#include "render/ResourceCache.h"
#include "render/VideoRenderContext.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::MaskImage::get";

std::wstring scenePath(int32_t sceneId) { return L"*" + std::to_wstring(sceneId); }

std::unique_ptr<Media::ResourceBuffer> upload(const std::shared_ptr<Media::ImageBuffer>& picture) {
  if (!picture || picture->width == 0 || picture->height <= 0) return nullptr;
  std::unique_ptr<Media::ResourceBuffer> image = Media::ResourceBuffer::createFromImage(picture.get());
  if (!image || !image->texture) return nullptr;
  return image;
}

std::shared_ptr<Media::ImageBuffer> loadPicture(const std::wstring& path) {
  if (MaskImage::hooks().getImage) return MaskImage::hooks().getImage(path);
  try {
    System::ServiceRef<Media::ImageService> images;
    return images->loadFromFile(path);
  } catch (const std::exception& e) {
    System::Log::warn(kPlace, "mask image not loaded: %s", e.what());
    return nullptr;
  }
}

}  // namespace

MaskImage::Hooks& MaskImage::hooks() {
  static Hooks value;
  return value;
}

double MaskImage::sceneTime(const EffectItemMaskSelect& item, const Render::VideoRenderContext& context) {
  const int32_t rate = context.scene ? context.scene->videoRate : context.rate;
  const int32_t scale = context.scene ? context.scene->videoScale : context.scale;
  if (rate == 0) return 0.0;
  const auto seconds = [&](double frames) { return frames * scale / rate; };
  double time = seconds(context.frame - context.objectFrames.start);
  if (item.fitSceneLength == nullptr || !item.fitSceneLength->value) return time;
  std::shared_ptr<Edit::Scene> maskScene;
  if (Edit::EditService* edit = System::Service<Edit::EditService>::get())
    maskScene = edit->project.findScene(item.sceneId);
  if (!maskScene || maskScene->videoRate == 0) return time;
  const int32_t length = context.objectFrames.end - context.objectFrames.start;
  if (length <= 0) return 0.0;
  const double maskLength = static_cast<double>(maskScene->length) * maskScene->videoScale / maskScene->videoRate;
  return time * maskLength / seconds(length + 1);
}

std::unique_ptr<Media::ResourceBuffer> MaskImage::get(const EffectItemMaskSelect& item,
                                                      Render::VideoRenderContext& context, uint32_t width,
                                                      uint32_t height) {
  if (item.figureIndex < 0 && item.sceneId < 0) {
    if (item.path.empty()) return nullptr;
    if (item.path[0] == L'*') {
      if (context.resourceCache == nullptr) return nullptr;
      Render::ResourceCache::Image named = context.resourceCache->get(System::wideToUtf8(item.path.substr(1)));
      if (!named || !named->texture) return nullptr;
      return named->clone();
    }
    return upload(loadPicture(item.path));
  }
  if (item.sceneId < 0) {
    Resource::ResourceServiceRef resources;
    const Resource::FigureList& figures = resources->figures;
    if (item.figureIndex >= figures.getCount() || width == 0 || height == 0) return nullptr;
    Resource::FigureList::SceneSize sceneSize;
    if (context.scene) {
      sceneSize.width = static_cast<uint32_t>(context.scene->videoWidth);
      sceneSize.height = static_cast<uint32_t>(context.scene->videoHeight);
    }
    std::unique_ptr<Media::ResourceBuffer> figure;
    figures.drawFigure(figures.getFigure(item.figureIndex), figure, width, height, {1, 1, 1, 1},
                       Resource::FigureList::kFilled, false, 0, sceneSize);
    if (!figure || !figure->texture) return nullptr;
    return figure;
  }
  if (item.sceneId == 0 || !hooks().getFrame) return nullptr;
  return upload(hooks().getFrame(scenePath(item.sceneId), sceneTime(item, context)));
}

void MaskImage::preload(const EffectItemMaskSelect& item, Render::VideoRenderContext& context) {
  if (item.figureIndex < 0 && item.sceneId < 0) {
    if (!item.path.empty() && item.path[0] != L'*' && hooks().preloadImage) hooks().preloadImage(item.path);
    return;
  }
  if (item.sceneId > 0 && hooks().preloadFrame) hooks().preloadFrame(scenePath(item.sceneId), sceneTime(item, context));
}

}  // namespace Effect
