#pragma once

#include <cstdint>
#include <memory>

namespace Edit {

class Layer;
class UpdateSection;

// Whether a layer stands on a row: its index, -1 while it does not.
class LayerUndoCreateDelete {
 public:
  void capture(const Layer& layer);
  void restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const;
  static bool commit(LayerUndoCreateDelete& before, LayerUndoCreateDelete& after) {
    return before.index != after.index;
  }

  int32_t index = -1;
};

}  // namespace Edit
