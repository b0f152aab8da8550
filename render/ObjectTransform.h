#pragma once

#include <cstdint>
#include <memory>

#include "system/Matrix4.h"

namespace Gpu {
class SamplerState;
}  // namespace Gpu

namespace Render {

// The placement of an object as the output effects draw it. A walk starts every object at position 0, rotation
// 0, scale 1, centre 0, opacity 1, shine 0.7 and blend mode 0; effects add to it.
class ObjectTransform {
 public:
  // Facing modes: 0 the object keeps its rotation, 3 it turns to face the camera.
  static constexpr int32_t kFacingNormal = 0;
  static constexpr int32_t kFacingCamera = 3;
  static constexpr int32_t kMaxBlendMode = 23;

  float x = 0.0f, y = 0.0f, z = 0.0f;     // position, pixels from the frame centre (y down, z away)
  float rx = 0.0f, ry = 0.0f, rz = 0.0f;  // rotation about x, y, z in degrees
  float sx = 1.0f, sy = 1.0f, sz = 1.0f;  // scale
  float cx = 0.0f, cy = 0.0f, cz = 0.0f;  // the point of the image that rotation and scale are taken about
  float alpha = 1.0f;                     // opacity
  float shine = 0.7f;                     // material shine of lit drawing
  int32_t blendMode = 0;                  // 0 normal; output effects clamp it to 0..23
  std::shared_ptr<Gpu::SamplerState> sampler;  // a pixel sampler an effect asks the output to use, or null
  uint8_t backFace = 0;                        // cull back faces
  int32_t facing = kFacingNormal;

  // T(-centre) x S(scale) x Rz x Ry x Rx x T(position).
  System::Matrix4 getMatrix() const;
  // S(scale) x Rz x Ry x Rx.
  System::Matrix4 getRotationMatrix() const;
};

}  // namespace Render
