#pragma once

#include <mutex>

#include "media/gpu/Direct3DInstance.h"
#include "media/gpu/ImageBuffer.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Media {

class RenderBuffer;

// A display's CPU copy of the last frame (R8G8B8A8, premultiplied), guarded by its own mutex: the render thread
// replaces it, the user-interface thread reads it under the same mutex.
class FrameImage : public Resource::ShaderResource, public Resource::ShaderStateResource, public Direct3DInstance {
 public:
  void setRenderBuffer(RenderBuffer& buffer);

  std::mutex& mutex() { return mutex_; }
  // Read under mutex().
  const ImageBuffer& image() const { return image_; }

 private:
  ImageBuffer image_;
  std::mutex mutex_;
};

}  // namespace Media
