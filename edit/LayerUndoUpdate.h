#pragma once

#include <memory>
#include <string>

namespace Edit {

class Layer;
class UpdateSection;

// A layer's hide and lock flags and its name.
class LayerUndoUpdate {
 public:
  void capture(const Layer& layer);
  void restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const;
  static bool commit(LayerUndoUpdate& before, LayerUndoUpdate& after) {
    return before.hide != after.hide || before.lock != after.lock || before.name != after.name;
  }

  bool hide = false;
  bool lock = false;
  std::wstring name;
};

}  // namespace Edit
