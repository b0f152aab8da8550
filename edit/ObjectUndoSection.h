/*
 * Declares the undo record for section offsets; the vector comparison in commit counts a change of
 * any offset and a change of their number.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Edit {

class Object;
class UpdateSection;

// An object's section offsets.
class ObjectUndoSection {
 public:
  void capture(const Object& object);
  void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
  static bool commit(ObjectUndoSection& before, ObjectUndoSection& after) {
    return before.sections != after.sections;
  }

  std::vector<int32_t> sections;
};

}  // namespace Edit
