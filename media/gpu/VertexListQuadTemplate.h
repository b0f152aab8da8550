#pragma once

#include "media/gpu/VertexListTemplate.h"

namespace Media {

// A vertex list of quads: every four consecutive vertices form one quad (a remainder of one to three vertices is
// not drawn). A single quad goes through the object set's persistent one-quad buffer as a strip; longer lists
// through one temporary triangle-list buffer per draw.
template <class T>
class VertexListQuadTemplate : public VertexListTemplate<T> {
 public:
  void draw() override;
  void drawWithNormals() override;
};

extern template class VertexListQuadTemplate<VXYZ_UV>;
extern template class VertexListQuadTemplate<VXYZ_UV_NORM>;
extern template class VertexListQuadTemplate<VXYZ_COL>;
extern template class VertexListQuadTemplate<VXYZ_COL_NORM>;

}  // namespace Media
