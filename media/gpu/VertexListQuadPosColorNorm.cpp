/*
 * Picks the same coloured pairs as the normal-less colour lists, for quads whose records carry
 * normals, and makes empty lists of this type.
 */
#include "media/gpu/VertexListQuadPosColorNorm.h"

#include "media/gpu/ShaderList.h"

namespace Media {

void VertexListQuadPosColorNorm::bindDrawShader() {
  bindPair(Resource::ShaderList::kObjectVertexColored, Resource::ShaderList::kObjectColored);
}

void VertexListQuadPosColorNorm::bindDrawShaderDepth() {
  bindPair(Resource::ShaderList::kObjectVertexColoredDepth, Resource::ShaderList::kObjectColoredDepth);
}

// drawWithNormals feeds each vertex its stored normal, not a face normal.
void VertexListQuadPosColorNorm::bindDrawShaderLight() {
  bindPair(Resource::ShaderList::kObjectVertexColoredNormal, Resource::ShaderList::kObjectColoredNormal);
}

std::shared_ptr<VertexList> VertexListQuadPosColorNorm::createEmpty() const {
  return std::make_shared<VertexListQuadPosColorNorm>();
}

}  // namespace Media
