#pragma once

#include <cstdint>
#include <memory>

#include "render/FramePosition.h"

namespace Edit {
class Scene;
class Object;
}  // namespace Edit

namespace Render {

class ResourceCache;

// The common part of the video and audio render contexts: what every effect operation and every numeric item
// reads about the frame being rendered and the object whose effects run. The render passes switch the current
// object (object, objectFrames, position) to each object whose effects apply and restore it afterwards.
class RenderContext {
 public:
  std::shared_ptr<Edit::Scene> scene;
  int32_t rate = 30;  // the scene's frame rate: rate / scale frames per second
  int32_t scale = 1;
  int32_t frame = 0;
  double frameD = 0.0;
  double time = 0.0;           // seconds
  int32_t frameExtension = 0;  // frames by which sources play on past the rendered frame
  std::shared_ptr<Edit::Object> object;
  ObjectFrames objectFrames;  // the current object's frames
  FramePosition position;     // the frame inside the current object
  ResourceCache* resourceCache = nullptr;
};

}  // namespace Render
