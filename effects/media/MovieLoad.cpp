/*
 * Implements the video-file source. The constructor connects its items to the shared timing core
 * and initializes it. The input methods turn a frame's source moment into a picture from the image
 * cache, or into samples from the audio cache. The item events keep the hidden sound flag in step
 * with the loaded file. Every picture path first needs a cache service and loaded media
 * information; if either is missing, the object yields no picture.
 */
#include "effects/media/MovieLoad.h"

#include "media/audio/AudioBlockBuffer.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "plugin/input/InputService.h"
#include "render/AudioRenderContext.h"
#include "render/VideoRenderContext.h"
#include "render/cache/CacheService.h"

namespace Effect {

// The item addresses and mediaType are stored before initialize, which gives the position item its
// play-range movement.
MovieLoad::MovieLoad()
    : EffectBase(kName, kSource, kVideoAudio, kVideoAudio, L""),
      file(items, L"ファイル", Plugin::InputService::videoFileFilter()) {
  speed.notifyOnChange = true;
  file.notifyOnChange = true;
  file.filterSource = &Plugin::InputService::videoFileFilter;
  withAudio.minimum = 0;
  withAudio.maximum = 1;
  positionItem = &position;
  speedItem = &speed;
  fileItem = &file;
  loopItem = &loop;
  mediaType = 1;
  initialize();
}

std::shared_ptr<EffectBase> MovieLoad::createInstance() { return std::make_shared<MovieLoad>(); }

EffectBase::ImageHolder& MovieLoad::inputVideo(ImageHolder& result, Render::VideoRenderContext& context) {
  result.reset();
  if (!cacheService || !loadMediaInfo()) return result;
  // The file path keys the image cache, and getVideoTime has already kept the moment inside the
  // play range.
  std::shared_ptr<Media::ImageBuffer> image = cacheService->imageCache->getFrame(file.path, getVideoTime(context));
  if (!image) return result;
  // A frame that goes straight to an output drawing planes stays as the decoder's planes.
  result = context.planesAccepted ? Media::ResourceBuffer::createFromPlanes(image.get())
                                  : Media::ResourceBuffer::createFromImage(image.get());
  return result;
}

void MovieLoad::preInputVideo(Render::VideoRenderContext& context) {
  if (!cacheService || !loadMediaInfo()) return;
  cacheService->imageCache->preloadFrame(file.path, getVideoTime(context));
  // A playing movie's next frames are decoded ahead on the cache's loader, beside the frames being drawn.
  if (!positionIsTimed()) return;
  Render::RenderContext ahead = context;
  // The look-ahead stops at the object's last frame: with frame 10, end 11 and kDecodeAhead 2,
  // only frame 11 is preloaded.
  for (int32_t k = 1; k <= kDecodeAhead && context.frame + k <= context.objectFrames.end; ++k) {
    // Both the integer and the fractional frame move by k, so any fractional offset is kept.
    ahead.setFrame(context.frame + k, context.frameD + k);
    cacheService->imageCache->preloadFrame(file.path, getVideoTime(ahead));
  }
}

EffectBase::SampleHolder& MovieLoad::inputAudio(SampleHolder& result, Render::AudioRenderContext& context) {
  result = readSound(context);
  return result;
}

void MovieLoad::preInputAudio(Render::AudioRenderContext& context) { preloadSound(context); }

std::wstring MovieLoad::getDisplayName() {
  if (file.path.empty()) return EffectBase::getDisplayName();
  // The name after the last '/' is shown: "a/b/c.mp4" shows "c.mp4", and a path without '/' is
  // shown whole.
  return file.path.substr(file.path.rfind(L'/') == std::wstring::npos ? 0 : file.path.rfind(L'/') + 1);
}

bool MovieLoad::hasAudio(int32_t index) { return index == 0 && !file.path.empty() && withAudio.value != 0; }

bool MovieLoad::itemEvent(const EffectEvent& event) {
  // A file choice, or any edit other than speed, counts as a file event.
  const bool fileEvent =
      event.code == EffectEvent::kFileGiven || (event.code == EffectEvent::kItemEdited && event.data != &speed);
  const bool handled = dispatchItemEvent(event);
  // The flag is set after the shared dispatch, so it reflects the information that dispatch just
  // loaded; a file whose information failed to load gives 0.
  if (fileEvent) withAudio.value = infoLoaded && audioPresent ? 1 : 0;
  return handled;
}

bool MovieLoad::isSupportedFile(EffectItem& fileItem, const std::wstring& path) {
  Plugin::InputService* input = Plugin::InputService::instance();
  // With no input service, or no video reader for the path, the file is refused.
  return input && input->getInputFile(path, Plugin::InputService::kVideo) != nullptr;
}

void MovieLoad::setItemControlCallback(Component::EffectSetting& block) { bindControlHover(block, file); }

}  // namespace Effect
