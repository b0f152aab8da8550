/*
 * Declares the undo record for the clipping and camera flags; a step is kept only when either flag
 * differs between the before and after states.
 */
#pragma once

#include <memory>

namespace Edit {

class Object;
class UpdateSection;

// An object's clipping and camera flags.
class ObjectUndoFlag {
 public:
  void capture(const Object& object);
  void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
  static bool commit(ObjectUndoFlag& before, ObjectUndoFlag& after) {
    return before.clipping != after.clipping || before.camera != after.camera;
  }

  bool clipping = false;
  bool camera = true;
};

}  // namespace Edit
