/*
 * Plays another scene as a clip. The scene number in the scene item becomes a cache path through
 * makeScenePath, and pictures and sound are read from the caches at the moment the shared timing
 * core gives. Scene 0 gives no sound and shows the base display name. A scene edit reloads the
 * media information and refits the object's length, and a speed edit refits it to the speed. Every
 * event that is not an item edit goes to the edit dispatch.
 */
#include "effects/media/SceneLoad.h"

#include "edit/Scene.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/AudioRenderContext.h"
#include "render/VideoRenderContext.h"
#include "render/cache/CacheService.h"

namespace Effect {

SceneLoad::SceneLoad() : EffectBase(kName, kSource, kVideoAudio, kVideoAudio, L"") {
  speed.notifyOnChange = true;
  scene.notifyOnChange = true;
  scene.minimum = 0;
  scene.maximum = 1000000;
  positionItem = &position;
  speedItem = &speed;
  sceneItem = &scene;
  loopItem = &loop;
  mediaType = 1;
  initialize();
}

std::shared_ptr<EffectBase> SceneLoad::createInstance() { return std::make_shared<SceneLoad>(); }

EffectBase::ImageHolder& SceneLoad::inputVideo(ImageHolder& result, Render::VideoRenderContext& context) {
  result.reset();
  if (!cacheService || !loadMediaInfo()) return result;
  std::shared_ptr<Media::ImageBuffer> image =
      cacheService->imageCache->getFrame(makeScenePath(scene.value), getVideoTime(context));
  // The cache hands the same picture while the scene's frame stays: converted once, kept on the GPU meanwhile.
  if (image) result = Media::ResourceBuffer::createFromKeptImage(image);
  return result;
}

void SceneLoad::preInputVideo(Render::VideoRenderContext& context) {
  if (!cacheService || !loadMediaInfo()) return;
  cacheService->imageCache->preloadFrame(makeScenePath(scene.value), getVideoTime(context));
}

EffectBase::SampleHolder& SceneLoad::inputAudio(SampleHolder& result, Render::AudioRenderContext& context) {
  // Scene 0 returns null samples without touching the audio cache.
  result = scene.value != 0 ? readSound(context) : nullptr;
  return result;
}

void SceneLoad::preInputAudio(Render::AudioRenderContext& context) {
  if (scene.value != 0) preloadSound(context);
}

std::wstring SceneLoad::getDisplayName() {
  if (scene.value != 0) {
    // A scene that is found but has an empty name also falls back to the base name.
    if (std::shared_ptr<Edit::Scene> found = findScene(makeScenePath(scene.value)); found && !found->name.empty())
      return found->name;
  }
  return EffectBase::getDisplayName();
}

bool SceneLoad::hasAudio(int32_t index) { return index == 0; }

bool SceneLoad::itemEvent(const EffectEvent& event) {
  if (event.code != EffectEvent::kItemEdited) return dispatchEditEvent(event);
  if (event.data == &speed) return fitObjectLengthToSpeed(event);
  if (event.data == &scene) {
    // The information is marked stale before the new scene is read; if that read fails, the event
    // is reported as unhandled.
    infoLoaded = false;
    if (!loadMediaInfo()) return false;  // the object keeps its length
    fitObjectLength(event, true);
    return true;
  }
  // Edits to other items, position or loop, are not handled here.
  return false;
}

void SceneLoad::setItemControlCallback(Component::EffectSetting& block) { bindControlHover(block, scene); }

}  // namespace Effect
