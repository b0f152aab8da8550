#pragma once

#include <array>
#include <memory>

#include "media/draw/ComResource.h"
#include "platform/gpu/RasterizerState.h"

namespace Shader {

// The three rasterizer states of the system, each made on first use: clockwise front faces, depth clipping on,
// no depth bias, scissor or multisampling.
class RasterizerStateList {
 public:
  enum Index : int {
    kSolid = 0,          // no culling: the full-frame passes and the 3-D output stage
    kSolidCullBack = 1,  // back faces hidden
    kWireframe = 2,      // outlines only
  };
  static constexpr int kCount = 3;

  RasterizerStateList();

  Media::ComResource<Gpu::RasterizerState>& operator[](int index);
  const std::shared_ptr<Gpu::RasterizerState>& get(int index) {
    Media::ComResource<Gpu::RasterizerState>& holder = (*this)[index];
    holder.createResource();
    return holder.resource;
  }

 private:
  std::array<Media::ComResource<Gpu::RasterizerState>, kCount> entries_;
};

}  // namespace Shader
