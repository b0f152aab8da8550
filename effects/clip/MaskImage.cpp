/*
 * Produces mask pictures and works out which frame of another scene a scene mask shows. create
 * checks the sources in order: a figure index of 0 or more first, then a scene id, then a path. A
 * path with a leading '*' names an entry in the frame's resource cache; any other path is a file,
 * read through the image cache or decoded directly. Scene masks take two steps in order: preload,
 * in the pre-input pass, stores a ScenePicture in the context and asks the worker to render the
 * frame into it, and create later reads it back.
 */
#include "effects/clip/MaskImage.h"

#include <cmath>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMaskSelect.h"
#include "media/decode/ImageService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "render/PreInputBuffer.h"
#include "render/RenderVideoWorker.h"
#include "render/ResourceCache.h"
#include "render/VideoRenderContext.h"
#include "render/cache/CacheService.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Effect {

namespace {

// A scene mask's frame, read back by the nested walk that the pre-input pass started.
struct ScenePicture : Render::PreInputBuffer {
  std::shared_ptr<Media::ImageBuffer> image;
};

std::shared_ptr<Edit::Scene> findScene(int32_t id) {
  const Edit::EditService* edit = System::Service<Edit::EditService>::get();
  // The result is null when there is no edit service.
  return edit != nullptr ? edit->project.findScene(id) : nullptr;
}

}  // namespace

int32_t MaskImage::sceneFrame(const EffectItemMaskSelect& mask, const Render::VideoRenderContext& context) {
  // Returns -1 for figure masks, a missing scene id, no object or a zero rate; the zero-rate check
  // also guards the divisions below.
  if (mask.figureIndex >= 0 || mask.sceneId <= 0 || !context.object || context.rate == 0) return -1;
  const std::shared_ptr<Edit::Scene> scene = findScene(mask.sceneId);
  if (!scene || scene->videoRate == 0) return -1;
  const Edit::Object& object = *context.object;
  // Seconds since the object's start: 30 frames at scale 1 and rate 30 give 1.0.
  double time = static_cast<double>(context.frame - object.start) * context.scale / context.rate;
  if (mask.fitSceneLength != nullptr && mask.fitSceneLength->value) {
    const double objectSeconds = static_cast<double>(object.end - object.start + 1) * context.scale / context.rate;
    const double sceneSeconds = static_cast<double>(scene->length) * scene->videoScale / scene->videoRate;
    // Stretches the object's span onto the scene: a 60-frame object over a 120-frame scene at the
    // same rate doubles the time. A one-frame object always shows time 0.
    time = object.end - object.start > 0 ? time * sceneSeconds / objectSeconds : 0.0;
  }
  // Converts back to the scene's frames; the 1e-9 stops a time just under a whole frame from
  // flooring one frame short.
  return static_cast<int32_t>(std::floor(time * scene->videoRate / scene->videoScale + 1e-9));
}

void MaskImage::preload(const EffectItemMaskSelect& mask, Render::VideoRenderContext& context) {
  const int32_t frame = sceneFrame(mask, context);
  // Without a worker, nothing is stored for create to find.
  if (frame < 0 || context.worker == nullptr) return;
  const std::shared_ptr<Edit::Scene> scene = findScene(mask.sceneId);
  auto picture = std::make_shared<ScenePicture>();
  // The buffer goes into the context before the render is requested, and the lambda keeps its own
  // reference, so the picture lives until the callback fills it.
  context.preInputBuffer = picture;
  context.worker->renderSceneImage(scene, frame, [picture](const std::shared_ptr<Media::ImageBuffer>& image) {
    picture->image = image;
  });
}

std::unique_ptr<Media::ResourceBuffer> MaskImage::create(const EffectItemMaskSelect& mask,
                                                         Render::VideoRenderContext& context, uint32_t width,
                                                         uint32_t height) {
  std::unique_ptr<Media::ResourceBuffer> out;
  if (mask.figureIndex >= 0) {
    System::ServiceRef<Resource::ResourceService> resources;
    const Resource::FigureList& figures = resources->figures;
    // An out-of-range figure or a zero size yields null.
    if (mask.figureIndex >= figures.getCount() || width == 0 || height == 0) return out;
    Resource::FigureList::SceneSize sceneSize;
    // Without a scene, sceneSize keeps its defaults; negative scene sizes are clamped to 0.
    if (context.scene) {
      sceneSize.width = static_cast<uint32_t>(std::max(context.scene->videoWidth, 0));
      sceneSize.height = static_cast<uint32_t>(std::max(context.scene->videoHeight, 0));
    }
    figures.createFigureImage(out, mask.figureIndex, width, height, System::ColorRGBA{1, 1, 1, 1},
                              Resource::FigureList::kFilled, false, sceneSize);
    return out;
  }
  if (mask.sceneId >= 0) {
    // The dynamic_cast gives null when the buffer is absent or of another kind; an empty image
    // also leaves the result null.
    const auto* picture = dynamic_cast<const ScenePicture*>(context.preInputBuffer.get());
    if (picture != nullptr && picture->image && picture->image->width > 0 && picture->image->height > 0)
      out = Media::ResourceBuffer::createFromImage(picture->image.get());
    return out;
  }
  if (mask.path.empty()) return out;
  if (mask.path.front() == L'*') {
    if (context.resourceCache == nullptr) return out;
    // The name after '*' is converted to UTF-8 for the cache lookup, and a found image is cloned.
    const std::string name = System::wideToUtf8(mask.path.substr(1));
    if (Render::ResourceCache::Image found = context.resourceCache->get(name)) out = found->clone();
    return out;
  }
  try {
    const std::wstring path = System::FileName::getExpandedPath(mask.path);
    // A mask file is a still picture: through the image cache it is decoded once, and kept on the GPU while the
    // cache holds it.
    if (Cache::CacheService* caches = Cache::CacheService::instance()) {
      out = Media::ResourceBuffer::createFromKeptImage(caches->imageCache->getImage(path));
      if (out) return out;
    }
    // No cache, or a picture its readers do not take: decoded here.
    System::ServiceRef<Media::ImageService> images;
    const std::shared_ptr<Media::ImageBuffer> image = images->loadFromFile(path);
    out = Media::ResourceBuffer::createFromImage(image.get());
  } catch (const std::exception& e) {
    // Exceptions from expanding the path, the cache or decoding are logged as warnings, and create
    // then returns null.
    System::Log::warn("Effect::MaskImage::create", "%s", e.what());
  }
  return out;
}

}  // namespace Effect
