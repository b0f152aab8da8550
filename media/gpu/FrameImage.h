#pragma once

#include <memory>
#include <mutex>

#include "media/gpu/ImageBuffer.h"

namespace Media {

class FrameReadBack;
class RenderBuffer;

// A display's CPU copy of the last frame (R8G8B8A8, premultiplied, each channel saturated on its own), guarded by
// its own mutex: the render thread replaces it, the user-interface thread reads it under the same mutex. Kept and
// refilled frame after frame, its pixel block is reused.
class FrameImage {
 public:
  FrameImage();
  ~FrameImage();
  FrameImage(const FrameImage&) = delete;
  FrameImage& operator=(const FrameImage&) = delete;

  // Reads the frame in now (waiting for the GPU).
  void setRenderBuffer(RenderBuffer& buffer);
  // Starts reading the frame in: its copy is recorded and nothing waits; complete takes the picture in once the GPU
  // has made it. Render thread.
  void beginRenderBuffer(RenderBuffer& buffer);
  // Whether the picture is in, taking it from a finished read-back; never waits for the GPU.
  bool complete();

  std::mutex& mutex() { return mutex_; }
  // Read under mutex().
  const ImageBuffer& image() const { return image_; }

 private:
  void take(FrameReadBack& readBack);

  ImageBuffer image_;
  std::mutex mutex_;
  std::mutex pendingMutex_;
  std::shared_ptr<FrameReadBack> pending_;
};

}  // namespace Media
