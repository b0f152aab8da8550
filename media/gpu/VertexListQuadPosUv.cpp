/*
 * Picks the textured object-set shader pairs for texture quads and fills the shared rectangle list
 * used for single images.
 */
#include "media/gpu/VertexListQuadPosUv.h"

#include "media/gpu/ShaderList.h"
#include "media/gpu/VertexListQuadPosUvCommon.h"

namespace Media {

void VertexListQuadPosUv::bindDrawShader() {
  bindPair(Resource::ShaderList::kObjectVertexTextured, Resource::ShaderList::kObjectTextured);
}

void VertexListQuadPosUv::bindDrawShaderDepth() {
  bindPair(Resource::ShaderList::kObjectVertexTexturedDepth, Resource::ShaderList::kObjectTexturedDepth);
}

void VertexListQuadPosUv::bindDrawShaderLight() {
  bindPair(Resource::ShaderList::kObjectVertexTexturedNormal, Resource::ShaderList::kObjectTexturedNormal);
}

std::shared_ptr<VertexList> VertexListQuadPosUv::createEmpty() const { return std::make_shared<VertexListQuadPosUv>(); }

std::shared_ptr<VertexListQuadPosUvCommon> VertexListQuadPosUv::setRectangle(float width, float height) {
  // Built once, thread-safely, on the first call. Every call rewrites the same four vertices, so a
  // list returned earlier changes too.
  static const std::shared_ptr<VertexListQuadPosUvCommon> quad = [] {
    auto list = std::make_shared<VertexListQuadPosUvCommon>();
    list->vertices.resize(4);
    return list;
  }();
  // For example, 200 x 100 gives corners (-100, -50), (100, -50), (100, 50), (-100, 50) with
  // texture coordinates (0, 0), (1, 0), (1, 1), (0, 1).
  float w = width / 2, h = height / 2;
  quad->vertices[0] = {-w, -h, 0, 0, 0, 1, 0};
  quad->vertices[1] = {w, -h, 0, 1, 0, 1, 0};
  quad->vertices[2] = {w, h, 0, 1, 1, 1, 0};
  quad->vertices[3] = {-w, h, 0, 0, 1, 1, 0};
  return quad;
}

}  // namespace Media
