/*
 * Builds BlendStateList's blend states, each made only when first asked for, and decides when a
 * draw must be split into two. The constructor turns each table row into a generator closure held
 * by a ComResource. The device state is made only when get or reverseSubtract first calls
 * createResource, and it goes through Direct3DService::Get, so the service must exist by then.
 * drawsInParts and partsOf decide from the blend value and the target format whether one draw
 * becomes two: the positive part with the usual state, then the negative part with
 * reverseSubtract.
 */
#include "media/gpu/BlendStateList.h"

#include "media/gpu/Direct3DService.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Types.h"

namespace Shader {
namespace {

using namespace Gpu;

// Render target 0's blend: colour source, destination and operation, then the same three for
// alpha, in the order the descriptor in generatorOf takes them.
struct Row {
  bool enable;
  uint8_t src, dest, op, srcAlpha, destAlpha, opAlpha;
};

// Render target 0 of each entry; the other seven targets are unused (independent blending off).
constexpr Row kRows[BlendStateList::kCount] = {
    {true, kBlendOne, kBlendInvSrcAlpha, kOpAdd, kBlendOne, kBlendInvSrcAlpha, kOpAdd},
    {true, kBlendInvDestAlpha, kBlendOne, kOpAdd, kBlendInvDestAlpha, kBlendOne, kOpAdd},
    {true, kBlendSrcAlpha, kBlendInvSrcAlpha, kOpAdd, kBlendOne, kBlendInvSrcAlpha, kOpAdd},
    {false, kBlendZero, kBlendZero, kOpAdd, kBlendZero, kBlendZero, kOpAdd},
    {true, kBlendInvSrc1Alpha, kBlendSrc1Alpha, kOpAdd, kBlendInvSrc1Alpha, kBlendSrc1Alpha, kOpAdd},
    {true, kBlendSrc1Alpha, kBlendInvSrc1Alpha, kOpAdd, kBlendSrc1Alpha, kBlendInvSrc1Alpha, kOpAdd},
    {true, kBlendInvSrc1Alpha, kBlendZero, kOpAdd, kBlendInvSrc1Alpha, kBlendZero, kOpAdd},
    {true, kBlendZero, kBlendSrcAlpha, kOpAdd, kBlendZero, kBlendSrcAlpha, kOpAdd},
    {true, kBlendZero, kBlendInvSrcAlpha, kOpAdd, kBlendZero, kBlendInvSrcAlpha, kOpAdd},
    {true, kBlendZero, kBlendSrcAlpha, kOpAdd, kBlendOne, kBlendZero, kOpAdd},
    {true, kBlendZero, kBlendSrcColor, kOpAdd, kBlendZero, kBlendOne, kOpAdd},
    {true, kBlendOne, kBlendOne, kOpAdd, kBlendOne, kBlendInvSrcAlpha, kOpAdd},
    {true, kBlendOne, kBlendOne, kOpAdd, kBlendInvDestAlpha, kBlendOne, kOpAdd},
    {true, kBlendFactor, kBlendOne, kOpAdd, kBlendFactor, kBlendInvSrcAlpha, kOpAdd},
    {true, kBlendDestAlpha, kBlendZero, kOpAdd, kBlendDestAlpha, kBlendZero, kOpAdd},
    {true, kBlendOne, kBlendOne, kOpMax, kBlendOne, kBlendOne, kOpMax},
    {true, kBlendZero, kBlendSrcAlpha, kOpAdd, kBlendZero, kBlendOne, kOpAdd},
    {true, kBlendOne, kBlendOne, kOpAdd, kBlendOne, kBlendOne, kOpAdd},
    {true, kBlendDestAlpha, kBlendOne, kOpAdd, kBlendZero, kBlendOne, kOpAdd},
    {true, kBlendFactor, kBlendInvFactor, kOpAdd, kBlendFactor, kBlendInvFactor, kOpAdd},
    {true, kBlendInvFactor, kBlendFactor, kOpAdd, kBlendInvFactor, kBlendFactor, kOpAdd},
};

// Not one of the numbered entries: with ONE, ONE and reverse subtract the result is target minus
// source, so a negated negative part drawn with it is taken off the target.
constexpr Row kReverseSubtract = {true, kBlendOne, kBlendOne, kOpRevSubtract, kBlendOne, kBlendOne, kOpRevSubtract};

// The row is captured by value, so each closure stands on its own; on a failed creation it throws
// before out is written.
Media::ComResource<Gpu::BlendState>::Generator generatorOf(const Row& row) {
  return [row](std::shared_ptr<Gpu::BlendState>* out) {
    BlendDesc desc;
    desc.target[0] = {row.enable, row.src, row.dest, row.op, row.srcAlpha, row.destAlpha, row.opAlpha, 0xf};
    for (int t = 1; t < 8; ++t) desc.target[t] = RenderTargetBlendDesc{false, 0, 0, 0, 0, 0, 0, 0};
    std::shared_ptr<Gpu::BlendState> state;
    if (Result r = Media::Direct3DService::Get().device->createBlendState(desc, &state); failed(r)) {
      throw System::Exception::fromHResult("Direct3DService::Get().device->CreateBlendState",
                                           "Shader::BlendStateList::{ctor}::generator", r);
    }
    *out = std::move(state);
  };
}

}  // namespace

// Only installs closures, so building the list makes no device call and needs no device yet.
BlendStateList::BlendStateList() {
  for (int i = 0; i < kCount; ++i) entries_[i].generator = generatorOf(kRows[i]);
  reverseSubtract_.generator = generatorOf(kReverseSubtract);
}

bool BlendStateList::drawsInParts(int blend, int targetFormat) {
  const bool negative = blend == 2 || blend == 8 || blend == 9 || (blend >= 20 && blend <= 23);
  return negative && clampsShaderOutput(targetFormat);
}

BlendStateList::Parts BlendStateList::partsOf(int blend, int targetFormat) {
  // Example: blend 8 into a clamping target gives count 2 with values 8 | 256 = 264 and 8 | 512 =
  // 520; otherwise count is 1 and the second value stays 0, unused.
  if (!drawsInParts(blend, targetFormat)) return {1, {blend, 0}};
  return {2, {blend | kPositivePart, blend | kNegativePart}};
}

// Any format other than these three float formats counts as clamping, unknown codes included.
bool BlendStateList::clampsShaderOutput(int targetFormat) {
  return targetFormat != Gpu::Format::kR16G16B16A16Float && targetFormat != Gpu::Format::kR32G32B32A32Float &&
         targetFormat != Gpu::Format::kR32Float;
}

Media::ComResource<Gpu::BlendState>& BlendStateList::operator[](int index) {
  // Only the numbered entries are reachable here; reverseSubtract has its own accessor.
  if (index < 0 || index >= kCount) {
    throw System::Exception::fromFormat("Shader::BlendStateList::get", "state index out of range.", L"index = %d",
                                        index);
  }
  return entries_[index];
}

}  // namespace Shader
