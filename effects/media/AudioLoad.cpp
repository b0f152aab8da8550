/*
 * Audio source that plays a sound file through the shared InputMovieEffect timing. The constructor
 * points the base's item pointers at this object's items, sets audio as the media type and then
 * calls initialize. inputAudio and preInputAudio hand work to readSound and preloadSound, and item
 * events go through dispatchItemEvent.
 */
#include "effects/media/AudioLoad.h"

#include "media/audio/AudioBlockBuffer.h"
#include "plugin/input/InputService.h"
#include "render/AudioRenderContext.h"

namespace Effect {

AudioLoad::AudioLoad()
    : EffectBase(kName, kSource, kAudio, kAudio, L""), file(items, L"ファイル", Plugin::InputService::audioFileFilter()) {
  // Speed and file are the edits that dispatchItemEvent acts on: a speed edit refits the object
  // length, and any other edit is taken as a file change.
  speed.notifyOnChange = true;
  file.notifyOnChange = true;
  file.filterSource = &Plugin::InputService::audioFileFilter;
  positionItem = &position;
  speedItem = &speed;
  fileItem = &file;
  loopItem = &loop;
  // loadMediaInfo and showInfo read mediaType 2 as audio: the file opens as audio and its length
  // is counted in samples.
  mediaType = 2;
  // Must come after the pointers are set, because initialize uses positionItem.
  initialize();
}

std::shared_ptr<EffectBase> AudioLoad::createInstance() { return std::make_shared<AudioLoad>(); }

EffectBase::SampleHolder& AudioLoad::inputAudio(SampleHolder& result, Render::AudioRenderContext& context) {
  result = readSound(context);
  return result;
}

void AudioLoad::preInputAudio(Render::AudioRenderContext& context) { preloadSound(context); }

std::wstring AudioLoad::getDisplayName() {
  if (file.path.empty()) return EffectBase::getDisplayName();
  // Only '/' separates here: "a/b.wav" shows "b.wav", and a path with no '/' shows whole.
  return file.path.substr(file.path.rfind(L'/') == std::wstring::npos ? 0 : file.path.rfind(L'/') + 1);
}

bool AudioLoad::itemEvent(const EffectEvent& event) { return dispatchItemEvent(event); }

bool AudioLoad::isSupportedFile(EffectItem& fileItem, const std::wstring& path) {
  Plugin::InputService* input = Plugin::InputService::instance();
  // False also when no input service exists.
  return input && input->getInputFile(path, Plugin::InputService::kAudio) != nullptr;
}

void AudioLoad::setItemControlCallback(Component::EffectSetting& block) { bindControlHover(block, file); }

}  // namespace Effect
