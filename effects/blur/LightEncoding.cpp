#include "effects/blur/LightEncoding.h"

#include "effects/BuiltInShader.h"
#include "effects/FilterPass.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Types.h"

namespace Effect {

LightEncoding::Image LightEncoding::expand(Resource::ShaderList& shaders, Media::ResourceBuffer& image,
                                           float base) {
  const float block[4] = {base, 0, 0, 0};
  // The expanded colours are e and above: half float whatever the working format, as 8 bits would hold them all
  // as 1 and the blurred result would come back black.
  return FilterPass::into(image.width, image.height, shaders.pixelShader(BuiltInShader::kLightExpansion), &image,
                          nullptr, shaders.constantBuffer, block, Gpu::Format::kR16G16B16A16Float);
}

LightEncoding::Image LightEncoding::compress(Resource::ShaderList& shaders, Media::ResourceBuffer& image,
                                             float base) {
  const float block[4] = {1.0f / base, 0, 0, 0};
  Image decoded = FilterPass::into(image.width, image.height, shaders.pixelShader(BuiltInShader::kLightCompression),
                                   &image, nullptr, shaders.constantBuffer, block);
  return FilterPass::into(image.width, image.height, shaders.pixelShader(BuiltInShader::kSaturate), decoded.get());
}

}  // namespace Effect
