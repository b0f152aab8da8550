/*
 * Declares the undo record for group membership; the group is held by shared pointer, and a step
 * counts only when the two pointers differ.
 */
#pragma once

#include <memory>

namespace Edit {

class Group;
class Object;
class UpdateSection;

// The group an object belongs to.
class ObjectUndoGroup {
 public:
  void capture(const Object& object);
  void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
  static bool commit(ObjectUndoGroup& before, ObjectUndoGroup& after) { return before.group != after.group; }

  std::shared_ptr<Group> group;
};

}  // namespace Edit
