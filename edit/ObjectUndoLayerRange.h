#pragma once

#include <cstdint>
#include <memory>

namespace Edit {

class Object;
class UpdateSection;

// The layer range of a control object's first effect.
class ObjectUndoLayerRange {
 public:
  void capture(const Object& object);
  void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
  static bool commit(ObjectUndoLayerRange& before, ObjectUndoLayerRange& after) {
    return before.layerRange != after.layerRange;
  }

  int32_t layerRange = 0;
};

}  // namespace Edit
