#pragma once

#include "media/gpu/BlendStateList.h"
#include "media/gpu/SamplerStateList.h"
#include "media/gpu/ShaderList.h"
#include "media/resource/ResourceService.h"

// The shared shaders that the built-in effects use, by the role the effects name them with, resolved once to
// their entries in the shader set (a role and a list entry are one shader). Effects address the set only
// through these names.
namespace Effect::BuiltInShader {

using List = Resource::ShaderList;

// Full-frame pixel shaders.
inline constexpr int kCopy = List::kCopy;                          // the texel at the pixel
inline constexpr int kSaturate = List::kSaturate;                  // every channel clamped to 0..1
inline constexpr int kOffsetCopy = List::kOffsetCopy;              // [offset]: the texel at pixel + offset
inline constexpr int kClampedOffsetCopy = List::kClampedOffsetCopy;  // [offset]: clamped into the image
inline constexpr int kAlphaScaledCopy = List::kAlphaScale;         // [alpha]
inline constexpr int kSolidColor = List::kColorFill;               // [color]
// The plain drawing of an object without a transform: [alpha, offset] and [blend, alpha, offset] with the
// backdrop in texture 1.
inline constexpr int kPlainAlpha = List::kOffsetAlphaScale;
inline constexpr int kPlainBlend = List::kOffsetBlendComposition;
// The blend-mode composition: [blend, alpha] with the backdrop in texture 1.
inline constexpr int kBlendComposition = List::kBlendComposition;
// The highlight extraction: [threshold, ratio, limit]; colour x max(luma - threshold, 0) x ratio up to limit.
inline constexpr int kHighlightExtract = List::kBrightPass;
// Two textures into two outputs (texture 0 to output 0, texture 1 to output 1): the dual-source mask draws.
inline constexpr int kTwoTextureMask = List::kDoubleCopy;

// The light passes of the blurs and light effects: [base] rgb = e^(base x clamp(rgb, 0, 1) + 1), [baseInverse]
// rgb = (ln(rgb) - 1) x baseInverse, alpha kept; and the bright extraction [threshold, ratio, limit].
inline constexpr int kLightExpansion = List::kExponentialEncode;
inline constexpr int kLightCompression = List::kLogarithmicDecode;
inline constexpr int kBrightExtraction = List::kBrightPass;
// [step int, offset int]: the mean of step texels along the axis, clamped into the image.
inline constexpr int kReduceVertical = List::kReduceVertical;
inline constexpr int kReduceHorizontal = List::kReduceHorizontal;

// The 3-D object set: the lighting pass and the transparency resolve, both drawn with the pass vertex shader
// over a full-screen quad of 40-byte vertices.
inline constexpr int kLightingPixel = List::kObjectLighting;
inline constexpr int kLightingOnFramePixel = List::kObjectLightingOnFrame;  // t1 a copy of the target
inline constexpr int kResolvePixel = List::kObjectResolve;
inline constexpr int kPassVertex = List::kObjectVertexPass;

// Blend states, by the role the filters name them with (colour factors; alpha as noted).
using BlendList = Shader::BlendStateList;
inline constexpr int kBlendOver = BlendList::kPremultipliedOver;  // source + target x (1 - source alpha)
// source + target; alpha source + target x (1 - source alpha)
inline constexpr int kBlendLightAdded = BlendList::kAdditiveOver;
// source + target; alpha source x (1 - target alpha) + target
inline constexpr int kBlendImageUnderLight = BlendList::kAdditiveUnder;
inline constexpr int kBlendTint = BlendList::kByTargetAlpha;          // source x target alpha
inline constexpr int kBlendScale = BlendList::kTargetBySourceAlpha;   // target x source alpha
inline constexpr int kBlendInnerLight = BlendList::kAddByTargetAlpha;  // source x target alpha + target; alpha kept

// Samplers.
inline constexpr int kSamplerLinearBorder = Shader::SamplerStateList::kLinearBorder;  // transparent outside
inline constexpr int kSamplerLinearClamp = Shader::SamplerStateList::kLinearClamp;
// The filters' full-frame passes.
inline constexpr int kFill = List::kColorFill;              // the fill shader: [color]
inline constexpr int kTexturedCopy = List::kSampledCopy;    // sampler 0 at the texture coordinate
inline constexpr int kResample = List::kResample;           // [inverseRatio]: footprint sampling

// Blend states by the role the filters name them with.
using Blend = Shader::BlendStateList;
inline constexpr int kInverseMaskState = Blend::kTargetByInverseSourceAlpha;  // target x (1 - source alpha)
inline constexpr int kColorBlendState = Blend::kColorBySourceAlpha;       // target colour x source alpha, alpha kept

// Samplers by role.
using Sampler = Shader::SamplerStateList;
inline constexpr int kWrapSampler = Sampler::kLinearWrap;      // 2
inline constexpr int kMirrorBorderSampler = Sampler::kLinearMirrorUBorderV;  // 4
inline constexpr int kPointSampler = Sampler::kPointClamp;     // 6

// The shared random textures: 256 x 256 texels with one value in the first channel. The first holds every value
// k / 65535 once in a random order, the second smooth noise from -0.5 to 0.5 that wraps at the borders.
inline Resource::ResourceService::NoiseImage& randomTexture(Resource::ResourceService& set) {
  return set.permutationNoise;
}
inline Resource::ResourceService::NoiseImage& secondRandomTexture(Resource::ResourceService& set) {
  return set.smoothNoise;
}

}  // namespace Effect::BuiltInShader
