#include "effects/blur/LightEncoding.h"

#include "effects/BuiltInShader.h"
#include "effects/FilterPass.h"
#include "media/gpu/ResourceBuffer.h"

namespace Effect {

LightEncoding::Image LightEncoding::expand(Resource::ShaderList& shaders, Media::ResourceBuffer& image,
                                           float base) {
  const float block[4] = {base, 0, 0, 0};
  return FilterPass::into(image.width, image.height, shaders.pixelShader(BuiltInShader::kLightExpansion), &image,
                          nullptr, shaders.constantBuffer, block);
}

LightEncoding::Image LightEncoding::compress(Resource::ShaderList& shaders, Media::ResourceBuffer& image,
                                             float base) {
  const float block[4] = {1.0f / base, 0, 0, 0};
  Image decoded = FilterPass::into(image.width, image.height, shaders.pixelShader(BuiltInShader::kLightCompression),
                                   &image, nullptr, shaders.constantBuffer, block);
  return FilterPass::into(image.width, image.height, shaders.pixelShader(BuiltInShader::kSaturate), decoded.get());
}

}  // namespace Effect
