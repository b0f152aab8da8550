#pragma once

#include <atomic>
#include <mutex>
#include <type_traits>

#include "media/audio/RawAudioBlockBuffer.h"
#include "media/audio/RawAudioBuffer.h"
#include "media/decode/BitmapInfoHeader.h"
#include "system/AlignedBuffer.h"

namespace Cache {

// The four process-wide conversion buffers that the cache service builds: the input readers decode a frame into
// a device-independent bitmap or a second of interleaved samples before converting it, and the export converts
// frames and samples for the writers. A user holds the buffer's mutex for the whole conversion of one frame or
// block. The buffers grow to the largest size seen and are reused.
//
// Header-only, so that the readers of kv_plugin reach them without linking the cache service.
struct BitmapTransferBuffer {
  System::AlignedBuffer data;
  Media::BitmapInfoHeader header;
  std::mutex mutex;
};

struct RawAudioBlockTransferBuffer {
  Media::RawAudioBlockBuffer raw;
  std::mutex mutex;
};

struct RawAudioTransferBuffer {
  Media::RawAudioBuffer raw;
  std::mutex mutex;
};

// The published buffers: set by the cache service when it is built (a pointer already set stays) and nulled
// when it goes.
inline std::atomic<BitmapTransferBuffer*> inputBitmapBufferPointer{nullptr};
inline std::atomic<RawAudioBlockTransferBuffer*> inputRawAudioBufferPointer{nullptr};
inline std::atomic<BitmapTransferBuffer*> bitmapBufferPointer{nullptr};
inline std::atomic<RawAudioTransferBuffer*> rawAudioBufferPointer{nullptr};

// The published buffer, or a process-wide buffer of the same kind while no cache service runs (tools and tests
// that open files without one): readers always have a buffer, and one buffer per kind serialises them all.
// Each pointer has its own fallback.
template <auto& pointer>
auto& publishedOrFallback() {
  using Buffer = std::remove_pointer_t<decltype(pointer.load())>;
  static Buffer fallback;
  Buffer* published = pointer.load();
  return published ? *published : fallback;
}

inline BitmapTransferBuffer& inputBitmapBuffer() { return publishedOrFallback<inputBitmapBufferPointer>(); }
inline RawAudioBlockTransferBuffer& inputRawAudioBuffer() { return publishedOrFallback<inputRawAudioBufferPointer>(); }
inline BitmapTransferBuffer& bitmapBuffer() { return publishedOrFallback<bitmapBufferPointer>(); }
inline RawAudioTransferBuffer& rawAudioBuffer() { return publishedOrFallback<rawAudioBufferPointer>(); }

}  // namespace Cache
