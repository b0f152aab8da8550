#pragma once

#include <cstdint>
#include <memory>

namespace Edit {

class Layer;
class UpdateSection;

// The row a layer stands on.
class LayerUndoMove {
 public:
  void capture(const Layer& layer);
  void restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const;
  static bool commit(LayerUndoMove& before, LayerUndoMove& after) { return before.index != after.index; }

  int32_t index = 0;
};

}  // namespace Edit
