/*
 * Keeps one layer row's settings handle and its objects, sorted by start, and answers frame
 * searches by bisection with std::partition_point. That needs the predicate true for a prefix of
 * the objects and false after it. findNearestObject builds on findObjectByEndFrame so that it
 * starts at the first object that can reach the window.
 */
#include "edit/SceneLayer.h"

#include <algorithm>
#include <cstdlib>

#include "edit/Object.h"

namespace Edit {

SceneLayer::SceneLayer(int32_t index) : layer(std::make_shared<Layer>(index)) {}

SceneLayer& SceneLayer::emptyRow() {
  // A function-local static: built once with index -1 and shared by every caller.
  static SceneLayer row(-1);
  return row;
}

size_t SceneLayer::findObjectByEndFrame(int32_t frame) const {
  auto found = std::partition_point(objects.begin(), objects.end(),
                                    [frame](const std::shared_ptr<Object>& object) { return object->end < frame; });
  return static_cast<size_t>(found - objects.begin());
}

size_t SceneLayer::findObjectByStartFrame(int32_t frame) const {
  auto found = std::partition_point(
      objects.begin(), objects.end(), [frame](const std::shared_ptr<Object>& object) { return object->start <= frame; });
  return static_cast<size_t>(found - objects.begin());
}

std::shared_ptr<Object> SceneLayer::findNearestObject(int32_t a, int32_t b) const {
  // Summed in 64 bits so two large frames cannot overflow; a = 10, b = 21 gives a middle of 15.
  const int64_t middle = (static_cast<int64_t>(a) + b) / 2;
  std::shared_ptr<Object> nearest;
  int64_t best = 0;
  for (size_t i = findObjectByEndFrame(a); i < objects.size() && objects[i]->start <= b; ++i) {
    const int64_t distance =
        std::min(std::llabs(objects[i]->start - middle), std::llabs(objects[i]->end - middle));
    if (!nearest || distance < best) {
      nearest = objects[i];
      best = distance;
    }
  }
  return nearest;
}

std::shared_ptr<Layer> SceneLayer::clearSetting() {
  const int32_t index = layer->index;
  // Holders of the old layer pointer see index -1 after the swap.
  layer->index = -1;
  layer = std::make_shared<Layer>(index);
  return layer;
}

}  // namespace Edit
