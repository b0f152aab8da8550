#pragma once

#include <memory>

#include "media/resource/BlurStage.h"

namespace Effect {

// The shared blur stage as the filters reach it: the registered prototype of "ぼかし".
class SharedBlurStage {
 public:
  // The blur modes: mode 0 grows the image by the radius on each side (transparent outside), mode 1 keeps the
  // size (transparent outside), mode 2 keeps the size and repeats the edge texels.
  static constexpr int kGrow = Resource::BlurStage::kGrow;
  static constexpr int kKeepSize = Resource::BlurStage::kKeepSize;
  static constexpr int kClampedEdges = 2;

  // Throws "default effect not found" when the class is not registered.
  static std::shared_ptr<Resource::BlurStage> get();
};

}  // namespace Effect
