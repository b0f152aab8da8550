#pragma once

#include <cstdint>
#include <memory>

namespace Edit {

class Object;
class UpdateSection;

// Whether an object lies in the scene: its layer, -1 while it does not.
class ObjectUndoCreateDelete {
 public:
  void capture(const Object& object);
  void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
  static bool commit(ObjectUndoCreateDelete& before, ObjectUndoCreateDelete& after) {
    return before.layer != after.layer;
  }

  int32_t layer = -1;
};

}  // namespace Edit
