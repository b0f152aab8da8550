#include "render/cache/CacheService.h"

#include "media/audio/AudioBlockBuffer.h"
#include "plugin/script/ScriptApi.h"
#include "render/cache/CacheInstance.h"

namespace Cache {
namespace {

template <class T>
void publish(std::atomic<T*>& pointer, T* buffer) {
  T* none = nullptr;
  pointer.compare_exchange_strong(none, buffer);
}

template <class T>
void withdraw(std::atomic<T*>& pointer, T* buffer) {
  T* mine = buffer;
  pointer.compare_exchange_strong(mine, nullptr);
}

// A script's getaudio on a file: the file's samples through the audio cache, from its start at speed 1.
std::shared_ptr<Media::AudioBuffer> readScriptAudio(const std::wstring& path, int64_t position, int32_t count,
                                                    int32_t rate) {
  CacheService* caches = CacheService::instance();
  if (caches == nullptr || !caches->audioCache || count <= 0 || rate <= 0) return nullptr;
  return caches->audioCache->readAudio(path, position, static_cast<uint32_t>(rate), count, 0.0, 1.0);
}

// A script's picture or movie frame: read through the image cache, so repeated loads share one decode.
std::shared_ptr<Media::ImageBuffer> loadScriptImage(const std::wstring& path) {
  CacheService* caches = CacheService::instance();
  if (caches == nullptr || !caches->imageCache) return nullptr;
  return caches->imageCache->getImage(path);
}

std::shared_ptr<Media::ImageBuffer> loadScriptMovieFrame(const std::wstring& path, double seconds) {
  CacheService* caches = CacheService::instance();
  // A scene's frame is only put by a render that preloads it: a script read would wait for nothing.
  if (caches == nullptr || !caches->imageCache || CacheInstance::isScenePath(path)) return nullptr;
  return caches->imageCache->getFrame(path, seconds);
}

}  // namespace

CacheService::CacheService() {
  publish(inputBitmapBufferPointer, &inputBitmapBuffer);
  publish(inputRawAudioBufferPointer, &inputRawAudioBuffer);
  publish(bitmapBufferPointer, &bitmapBuffer);
  publish(rawAudioBufferPointer, &rawAudioBuffer);
  try {
    imageCache = std::make_unique<ImageCache>();
    audioCache = std::make_unique<AudioCache>();
  } catch (...) {
    imageCache.reset();
    withdraw(rawAudioBufferPointer, &rawAudioBuffer);
    withdraw(bitmapBufferPointer, &bitmapBuffer);
    withdraw(inputRawAudioBufferPointer, &inputRawAudioBuffer);
    withdraw(inputBitmapBufferPointer, &inputBitmapBuffer);
    throw;
  }
  Plugin::ScriptApi::Hooks& hooks = Plugin::ScriptApi::hooks();
  hooks.readAudio = &readScriptAudio;
  hooks.loadImage = &loadScriptImage;
  hooks.loadMovieFrame = &loadScriptMovieFrame;
}

CacheService::~CacheService() {
  Plugin::ScriptApi::Hooks& hooks = Plugin::ScriptApi::hooks();
  hooks.readAudio = nullptr;
  hooks.loadImage = nullptr;
  hooks.loadMovieFrame = nullptr;
  audioCache.reset();
  imageCache.reset();
  withdraw(rawAudioBufferPointer, &rawAudioBuffer);
  withdraw(bitmapBufferPointer, &bitmapBuffer);
  withdraw(inputRawAudioBufferPointer, &inputRawAudioBuffer);
  withdraw(inputBitmapBufferPointer, &inputBitmapBuffer);
}

void CacheService::discard() {
  imageCache->discard();
  audioCache->discard();
}

}  // namespace Cache
