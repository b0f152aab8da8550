#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Edit {

class Object;
class UpdateSection;

// An object's place: layer, frames and (while they are part of the change) its section offsets.
class ObjectUndoUpdate {
 public:
  void capture(const Object& object);
  void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
  // Keeps the offsets only when both states hold the same number of them and they differ; a change of the
  // number of offsets alone is an ObjectUndoSection's.
  static bool commit(ObjectUndoUpdate& before, ObjectUndoUpdate& after);

  int32_t layer = 0;
  int32_t start = 0;
  int32_t end = 0;
  std::optional<std::vector<int32_t>> sections;
};

}  // namespace Edit
