/*
 * Picks the textured object-set shader pairs for texture quads whose records carry normals, and
 * makes empty lists of this type.
 */
#include "media/gpu/VertexListQuadPosUvNorm.h"

#include "media/gpu/ShaderList.h"

namespace Media {

void VertexListQuadPosUvNorm::bindDrawShader() {
  bindPair(Resource::ShaderList::kObjectVertexTextured, Resource::ShaderList::kObjectTextured);
}

void VertexListQuadPosUvNorm::bindDrawShaderDepth() {
  bindPair(Resource::ShaderList::kObjectVertexTexturedDepth, Resource::ShaderList::kObjectTexturedDepth);
}

// drawWithNormals feeds each vertex its stored normal rather than a face normal.
void VertexListQuadPosUvNorm::bindDrawShaderLight() {
  bindPair(Resource::ShaderList::kObjectVertexTexturedNormal, Resource::ShaderList::kObjectTexturedNormal);
}

std::shared_ptr<VertexList> VertexListQuadPosUvNorm::createEmpty() const {
  return std::make_shared<VertexListQuadPosUvNorm>();
}

}  // namespace Media
