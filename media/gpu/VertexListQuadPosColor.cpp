/*
 * Picks the coloured object-set shader pairs for colour quads and makes empty lists of the same
 * type.
 */
#include "media/gpu/VertexListQuadPosColor.h"

#include "media/gpu/ShaderList.h"

namespace Media {

void VertexListQuadPosColor::bindDrawShader() {
  bindPair(Resource::ShaderList::kObjectVertexColored, Resource::ShaderList::kObjectColored);
}

void VertexListQuadPosColor::bindDrawShaderDepth() {
  bindPair(Resource::ShaderList::kObjectVertexColoredDepth, Resource::ShaderList::kObjectColoredDepth);
}

// These records carry no normals, so drawWithNormals gives each quad one computed face normal.
void VertexListQuadPosColor::bindDrawShaderLight() {
  bindPair(Resource::ShaderList::kObjectVertexColoredNormal, Resource::ShaderList::kObjectColoredNormal);
}

std::shared_ptr<VertexList> VertexListQuadPosColor::createEmpty() const {
  return std::make_shared<VertexListQuadPosColor>();
}

}  // namespace Media
