#pragma once

#include <cstdint>

#include "system/Matrix4.h"

namespace Render {

// What a video group control effect keeps for one walk: the layer of the group control that enclosed it when
// the walk met it (written by the walk), and the matrices its controlVideo fills for the objects of its scope.
// The group control effect derives from it; the walk and the output view find it through the object's first
// effect.
class GroupControlState {
 public:
  virtual ~GroupControlState() = default;

  int32_t enclosingLayer = -1;  // -1: none
  System::Matrix4 objectMatrix = System::Matrix4::identity();  // the group's transform, enclosing groups included
  System::Matrix4 viewMatrix = System::Matrix4::identity();    // the view of the group's objects without a camera
  uint8_t flat = 1;  // the group and every enclosing group only move along x and y
};

}  // namespace Render
