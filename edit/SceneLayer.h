#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "edit/Layer.h"

namespace Edit {

class Object;

// One entry of a row's range cache: a control object's frames and how many layers below it governs
// (1000000 when its item says 0, meaning every following layer).
struct LayerRange {
  int32_t start;
  int32_t end;
  int32_t range;
};

// One layer row of a scene: its layer settings and the objects that lie on it. The objects are sorted by start
// frame after every relayout (objects on one row never overlap, so their ends are sorted too); the searches
// below bisect and hold only on a laid-out row.
class SceneLayer {
 public:
  // A layer range of 0 in a control object's item.
  static constexpr int32_t kAllFollowingLayers = 1000000;

  explicit SceneLayer(int32_t index);

  // The row that every out-of-range index reads: index -1, visible, unlocked, unnamed, no objects. Nothing is
  // ever added to it.
  static SceneLayer& emptyRow();
  bool isEmptyRow() const { return this == &emptyRow(); }
  // No objects and no layer settings.
  bool isBlank() const { return objects.empty() && !layer->hasSetting(); }

  // The first object whose end frame is at least frame (objects.size() when none).
  size_t findObjectByEndFrame(int32_t frame) const;
  // The first object whose start frame is greater than frame (objects.size() when none).
  size_t findObjectByStartFrame(int32_t frame) const;
  // Among the objects that overlap a..b, the one whose start or end lies nearest to (a + b) / 2; the earliest
  // wins ties; empty when none overlaps.
  std::shared_ptr<Object> findNearestObject(int32_t a, int32_t b) const;
  // Gives the row a fresh layer of the same index; the old layer gets index -1. Returns the new layer.
  std::shared_ptr<Layer> clearSetting();

  std::vector<std::shared_ptr<Object>> objects;
  uint8_t needsSort = 0;
  uint8_t needsPurge = 0;
  uint8_t needsRangeCache = 0;
  std::shared_ptr<Layer> layer;
  std::vector<LayerRange> rangeCache;
};

}  // namespace Edit
