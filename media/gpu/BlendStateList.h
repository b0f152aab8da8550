#pragma once

#include <array>
#include <memory>

#include "media/draw/ComResource.h"
#include "platform/gpu/BlendState.h"

namespace Shader {

// The 21 blend states every GPU draw of the system picks from, each made on first use. The composition
// arithmetic of the blend modes is done by the pixel shaders; these only combine a shader's result with the
// target.
class BlendStateList {
 public:
  enum Index : int {
    kPremultipliedOver = 0,           // ONE, INV_SRC_ALPHA
    kPremultipliedUnder = 1,          // INV_DEST_ALPHA, ONE
    kStraightOver = 2,                // SRC_ALPHA, INV_SRC_ALPHA; alpha ONE, INV_SRC_ALPHA
    kReplace = 3,                     // blending off
    kDualSourceMix = 4,               // INV_SRC1_ALPHA, SRC1_ALPHA
    kDualSourceMixInverse = 5,        // SRC1_ALPHA, INV_SRC1_ALPHA
    kDualSourceScale = 6,             // INV_SRC1_ALPHA, ZERO
    kTargetBySourceAlpha = 7,         // ZERO, SRC_ALPHA
    kTargetByInverseSourceAlpha = 8,  // ZERO, INV_SRC_ALPHA
    kColorBySourceAlphaAlphaSet = 9,  // ZERO, SRC_ALPHA; alpha ONE, ZERO
    kMultiplyColor = 10,              // ZERO, SRC_COLOR; alpha ZERO, ONE
    kAdditiveOver = 11,               // ONE, ONE; alpha ONE, INV_SRC_ALPHA
    kAdditiveUnder = 12,              // ONE, ONE; alpha INV_DEST_ALPHA, ONE
    kFactorAdd = 13,                  // BLEND_FACTOR, ONE; alpha BLEND_FACTOR, INV_SRC_ALPHA
    kByTargetAlpha = 14,              // DEST_ALPHA, ZERO
    kMaximum = 15,                    // ONE, ONE, MAX
    kColorBySourceAlpha = 16,         // ZERO, SRC_ALPHA; alpha ZERO, ONE
    kAdd = 17,                        // ONE, ONE
    kAddByTargetAlpha = 18,           // DEST_ALPHA, ONE; alpha ZERO, ONE
    kCrossFade = 19,                  // BLEND_FACTOR, INV_BLEND_FACTOR
    kCrossFadeInverse = 20,           // INV_BLEND_FACTOR, BLEND_FACTOR
  };
  static constexpr int kCount = 21;

  // Blend values with a part of the composed result to output above the low byte (media/shaders/Blend.hlsli):
  // the positive part, or the negative part negated to be drawn with reverseSubtract.
  static constexpr int kPositivePart = 1 << 8;
  static constexpr int kNegativePart = 2 << 8;
  // Whether a draw of the blend value into a target of the format needs its two parts drawn apart: the
  // composition can be negative (減算, 輝度 and 色差 back from YCbCr, the alpha modes 20 to 23) and the target is fixed point, whose blending
  // clamps the shader's output to 0..1 first. Float targets take the signed result in one draw.
  static bool drawsInParts(int blend, int targetFormat);
  // The draws of a blend value into a target of the format, in order: the value itself, or (drawsInParts) its
  // positive part, drawn with the usual state, then its negative part, drawn with reverseSubtract.
  struct Parts {
    int count = 1;
    int32_t values[2] = {};
  };
  static Parts partsOf(int blend, int targetFormat);
  // Whether a target of the format clamps a pixel shader's output to 0..1 before blending (fixed point).
  static bool clampsShaderOutput(int targetFormat);

  // Installs the generators; nothing is created before first use.
  BlendStateList();

  // The holder of an entry; an index outside the list throws.
  Media::ComResource<Gpu::BlendState>& operator[](int index);
  // The state of an entry, made on the first call.
  const std::shared_ptr<Gpu::BlendState>& get(int index) {
    Media::ComResource<Gpu::BlendState>& holder = (*this)[index];
    holder.createResource();
    return holder.resource;
  }
  // ONE, ONE, REV_SUBTRACT on every channel (target minus source), made on the first call: the negative parts'
  // state. Not one of the numbered entries.
  const std::shared_ptr<Gpu::BlendState>& reverseSubtract() {
    reverseSubtract_.createResource();
    return reverseSubtract_.resource;
  }

 private:
  std::array<Media::ComResource<Gpu::BlendState>, kCount> entries_;
  Media::ComResource<Gpu::BlendState> reverseSubtract_;
};

}  // namespace Shader
