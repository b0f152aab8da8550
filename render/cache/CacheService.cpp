#include "render/cache/CacheService.h"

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
}

CacheService::~CacheService() {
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
