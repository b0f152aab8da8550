#include "render/cache/CacheService.h"

#include "media/audio/AudioBlockBuffer.h"
#include "plugin/script/ScriptApi.h"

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
  Plugin::ScriptApi::hooks().readAudio = &readScriptAudio;
}

CacheService::~CacheService() {
  Plugin::ScriptApi::hooks().readAudio = nullptr;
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
