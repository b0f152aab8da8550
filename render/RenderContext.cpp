/*
 * Holds the shared render-context operations: switching the current object, setting the scene and
 * frame, collecting the filter objects that follow an object, and turning frames into audio sample
 * positions. Sample positions come from frames through nearest, which saturates instead of
 * overflowing.
 */
#include "render/RenderContext.h"

#include <cmath>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"

namespace Render {

void RenderContext::setObject(const std::shared_ptr<Edit::Object>& target) {
  // Switching to the object that is already current keeps its computed frames and position.
  if (object == target) return;
  object = target;
  if (!object) return;
  objectFrames = object->frames();
  position = FramePosition::calculate(objectFrames, frame, frameD);
}

void RenderContext::setSceneFrame(const std::shared_ptr<Edit::Scene>& target, int32_t frameNumber) {
  scene = target;
  if (scene) {
    rate = scene->videoRate;
    scale = scene->videoScale;
  }
  frame = frameNumber;
  frameD = frameNumber;
  // Frame 90 at 30/1 gives 3.0 seconds. A rate of 0 gives 0.
  time = rate != 0 ? static_cast<double>(frameNumber) * scale / rate : 0.0;
}

void RenderContext::collectFilterObjects(uint8_t media) {
  auto list = std::make_shared<ObjectList>();
  list->push_back(object);
  if (object && scene) {
    for (int32_t l = object->layer + 1; l <= scene->lastLayer; ++l) {
      std::shared_ptr<Edit::Object> next = scene->getLayerObject(l, frame, media);
      if (!next) continue;
      // Stops at the first object that is not a filter. Layers with no object in between do not
      // stop the scan.
      if (next->effects.front()->kind != Effect::EffectBase::kFilter) break;
      list->push_back(std::move(next));
    }
  }
  objectList = std::move(list);
}

int64_t RenderContext::nearest(double x) {
  // Halves away from zero; values beyond the 64-bit range (a broken rate) saturate instead of overflowing.
  const double rounded = std::round(x);
  // Only NaN compares unequal to itself, so NaN gives 0 and anything below the range gives
  // INT64_MIN.
  if (!(rounded > -9.2e18)) return rounded != rounded ? 0 : INT64_MIN;
  if (rounded > 9.2e18) return INT64_MAX;
  return static_cast<int64_t>(rounded);
}

int64_t RenderContext::firstSample(int64_t frameNumber, int32_t audioRate, int32_t rateValue, int32_t scaleValue) {
  return nearest(static_cast<double>(audioRate) * static_cast<double>(frameNumber) * scaleValue / rateValue);
}

AudioSampleRange RenderContext::getAudioSampleRange() const {
  AudioSampleRange range;
  const int32_t audioRate = scene ? scene->audioRate : 0;
  const int64_t first = firstSample(frame, audioRate, rate, scale);
  const int64_t next = firstSample(static_cast<int64_t>(frame) + 1, audioRate, rate, scale);
  // Counted from the current object's first frame, in the same rounding as the frame's first
  // sample.
  range.offset = first - firstSample(objectFrames.start, audioRate, rate, scale);
  range.rate = audioRate;
  range.first = first;
  range.count = static_cast<int32_t>(next - first);
  return range;
}

}  // namespace Render
