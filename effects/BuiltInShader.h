#pragma once

#include "media/gpu/ShaderList.h"

// The shared shaders that the built-in effects use, by the role the effects name them with, resolved once to
// their entries in the shader set (a role and a list entry are one shader). Effects address the set only
// through these names.
namespace Effect::BuiltInShader {

using List = Resource::ShaderList;

// Full-frame pixel shaders.
inline constexpr int kCopy = List::kCopy;                          // the texel at the pixel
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

// The 3-D object set: the lighting pass and the transparency resolve, both drawn with the pass vertex shader
// over a full-screen quad of 40-byte vertices.
inline constexpr int kLightingPixel = List::kObjectLighting;
inline constexpr int kResolvePixel = List::kObjectResolve;
inline constexpr int kPassVertex = List::kObjectVertexPass;

}  // namespace Effect::BuiltInShader
