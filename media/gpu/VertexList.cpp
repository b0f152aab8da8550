/*
 * Binds an object-set shader pair, looking both shaders up in the resource service's shader list.
 */
#include "media/gpu/VertexList.h"

#include "media/gpu/Direct3DService.h"
#include "media/resource/ResourceService.h"

namespace Media {

VertexList::~VertexList() = default;

void VertexList::bindPair(int vertexIndex, int pixelIndex) {
  Resource::ShaderList& shaders = Resource::ResourceService::Get().shaders;
  Direct3DService& d3d = Direct3DService::Get();
  // An invalid pixelIndex throws after the vertex shader is already bound.
  d3d.bindVertexShader(&shaders.objectVertexShader(vertexIndex));
  d3d.bindPixelShader(&shaders.objectPixelShader(pixelIndex));
}

}  // namespace Media
