#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/FramePosition.h"

namespace Edit {
class Scene;
class Object;
}  // namespace Edit

namespace Render {

class ResourceCache;

// The samples of one frame: where the frame's first sample lies from the current object's start, the sampling
// rate, the frame's first sample in the scene and the number of samples of the frame.
struct AudioSampleRange {
  int64_t offset = 0;
  int32_t rate = 0;
  int64_t first = 0;
  int32_t count = 0;
};

// The common part of the video and audio render contexts: what every effect operation and every numeric item
// reads about the frame being rendered and the object whose effects run. The render passes switch the current
// object (object, objectFrames, position) to each object whose effects apply and restore it afterwards.
//
// The head stays header-only and plain: the edit model fills one to evaluate item values without linking the
// renderer. The operations below are the renderer's.
class RenderContext {
 public:
  using ObjectList = std::vector<std::shared_ptr<Edit::Object>>;

  std::shared_ptr<Edit::Scene> scene;
  int32_t rate = 30;  // the scene's frame rate: rate / scale frames per second
  int32_t scale = 1;
  int32_t layer = 0;  // the layer being processed
  int32_t frame = 0;
  double frameD = 0.0;         // the frame as a double (the walks set it equal to the frame)
  double time = 0.0;           // seconds
  int32_t frameExtension = 0;  // frames by which sources play on past the rendered frame (the frame offset)
  std::shared_ptr<Edit::Object> object;
  ObjectFrames objectFrames;  // the current object's frames
  FramePosition position;     // the frame inside the current object
  // The objects whose effects apply to the current object, the object itself first; null until a pass builds it.
  std::shared_ptr<ObjectList> objectList;
  ResourceCache* resourceCache = nullptr;

  // Makes the object current (nothing when it already is), recomputing the frame position.
  void setObject(const std::shared_ptr<Edit::Object>& target);
  // The samples of the frame at the scene's audio rate, the offset counted from the current object's start.
  AudioSampleRange getAudioSampleRange() const;
  // Replaces the object list: the current object, then the objects on the following layers (up to the scene's
  // last layer) whose first effect is a filter of the media (1 video, 2 audio, 4 camera), empty layers skipped,
  // up to the first object that is not a filter.
  void collectFilterObjects(uint8_t media);
  // Fills scene, rate, scale, frame, frameD and time for a frame of a scene.
  void setSceneFrame(const std::shared_ptr<Edit::Scene>& target, int32_t frameNumber);
  // Moves the context to another frame of the current object (the anchors visit the stored points): frame,
  // frameD, time, no frame extension, and the frame position recomputed. Header-only, for the effect framework.
  void setFrame(int32_t frameNumber, double frameDouble) {
    frame = frameNumber;
    frameD = frameDouble;
    time = rate != 0 ? frameDouble * scale / rate : 0.0;
    frameExtension = 0;
    position = FramePosition::calculate(objectFrames, frameNumber, frameDouble);
  }

  // x rounded to the nearest 64-bit integer, halves away from zero.
  static int64_t nearest(double x);
  // The first sample of frame f at audio rate a for the frame rate rate / scale: nearest(a * f * scale / rate).
  static int64_t firstSample(int64_t frame, int32_t audioRate, int32_t rate, int32_t scale);
};

}  // namespace Render
