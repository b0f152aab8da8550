#pragma once

#include <array>
#include <memory>

#include "media/draw/ComResource.h"
#include "platform/gpu/SamplerState.h"

namespace Shader {

// The seven samplers of the system, each made on first use. Only the top level of a texture is ever read (LOD
// range 0 to 0); borders are transparent black.
class SamplerStateList {
 public:
  enum Index : int {
    kLinearBorder = 0,
    kLinearClamp = 1,
    kLinearWrap = 2,
    kLinearMirror = 3,
    kLinearMirrorUBorderV = 4,  // mirrored horizontally, transparent beyond the vertical range
    kPointBorder = 5,
    kPointClamp = 6,
  };
  static constexpr int kCount = 7;

  SamplerStateList();

  Media::ComResource<Gpu::SamplerState>& operator[](int index);
  const std::shared_ptr<Gpu::SamplerState>& get(int index) {
    Media::ComResource<Gpu::SamplerState>& holder = (*this)[index];
    holder.createResource();
    return holder.resource;
  }

 private:
  std::array<Media::ComResource<Gpu::SamplerState>, kCount> entries_;
};

}  // namespace Shader
