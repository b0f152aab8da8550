#include "render/ObjectTransform.h"

namespace Render {

using System::Matrix4;
using System::toRadians;

Matrix4 ObjectTransform::getRotationMatrix() const {
  return Matrix4::scaling(sx, sy, sz) * Matrix4::rotationZ(toRadians(rz)) * Matrix4::rotationY(toRadians(ry)) *
         Matrix4::rotationX(toRadians(rx));
}

Matrix4 ObjectTransform::getMatrix() const {
  return Matrix4::translation(-cx, -cy, -cz) * getRotationMatrix() * Matrix4::translation(x, y, z);
}

}  // namespace Render
