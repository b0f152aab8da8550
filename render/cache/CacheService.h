#pragma once

#include <memory>

#include "render/cache/AudioCache.h"
#include "render/cache/ImageCache.h"
#include "render/cache/TransferBuffer.h"
#include "system/Service.h"

namespace Cache {

// The media caches and the four shared conversion buffers: built by the program entry after the input, output
// and script services (System::Service<CacheService>), the buffers first (each published in its process-wide
// pointer unless one is set already), then the image cache, then the audio cache; released in reverse.
class CacheService {
 public:
  CacheService();
  ~CacheService();
  CacheService(const CacheService&) = delete;
  CacheService& operator=(const CacheService&) = delete;

  static CacheService* instance() { return System::Service<CacheService>::get(); }

  // The edit menu's "キャッシュを破棄" for the caches, run while the edit lock keeps every render pass away:
  // for the image cache, then the audio cache, waits for the queued loads and drops every stored entry.
  void discard();

  BitmapTransferBuffer inputBitmapBuffer;
  RawAudioBlockTransferBuffer inputRawAudioBuffer;
  BitmapTransferBuffer bitmapBuffer;
  RawAudioTransferBuffer rawAudioBuffer;
  std::unique_ptr<ImageCache> imageCache;
  std::unique_ptr<AudioCache> audioCache;
};

}  // namespace Cache
