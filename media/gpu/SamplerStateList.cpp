/*
 * Builds the sampler states of SamplerStateList on demand. The constructor only gives each entry a
 * generator, and get runs it on first use, making the state from the matching row of a fixed table
 * of filter and addressing modes. A device failure to create a state throws with the device's
 * result.
 */
#include "media/gpu/SamplerStateList.h"

#include "media/gpu/Direct3DService.h"
#include "platform/gpu/Device.h"

namespace Shader {
namespace {

using namespace Gpu;

struct Row {
  uint32_t filter;
  uint8_t u, v, w;
};
// Rows are indexed by SamplerStateList::Index, so their order must follow that enum. The
// mirror-border row mirrors U and uses the border for V and W.
constexpr Row kRows[SamplerStateList::kCount] = {
    {kFilterMinMagMipLinear, kAddressBorder, kAddressBorder, kAddressBorder},
    {kFilterMinMagMipLinear, kAddressClamp, kAddressClamp, kAddressClamp},
    {kFilterMinMagMipLinear, kAddressWrap, kAddressWrap, kAddressWrap},
    {kFilterMinMagMipLinear, kAddressMirror, kAddressMirror, kAddressMirror},
    {kFilterMinMagMipLinear, kAddressMirror, kAddressBorder, kAddressBorder},
    {kFilterMinMagMipPoint, kAddressBorder, kAddressBorder, kAddressBorder},
    {kFilterMinMagMipPoint, kAddressClamp, kAddressClamp, kAddressClamp},
};
constexpr uint32_t kComparisonAlways = 8;

}  // namespace

SamplerStateList::SamplerStateList() {
  for (int i = 0; i < kCount; ++i) {
    // The generator captures i by value, so each entry keeps its own row after the loop ends.
    entries_[i].generator = [i](std::shared_ptr<Gpu::SamplerState>* out) {
      const Row& row = kRows[i];
      SamplerDesc desc;
      desc.filter = row.filter;
      desc.addressU = row.u;
      desc.addressV = row.v;
      desc.addressW = row.w;
      desc.mipLodBias = 0;
      desc.maxAnisotropy = 0;
      desc.comparisonFunc = kComparisonAlways;
      desc.minLod = 0;
      desc.maxLod = 0;
      std::shared_ptr<Gpu::SamplerState> state;
      if (Result r = Media::Direct3DService::Get().device->createSamplerState(desc, &state); failed(r)) {
        throw System::Exception::fromHResult("Direct3DService::Get().device->CreateSamplerState",
                                             "Shader::SamplerStateList::{ctor}::generator", r);
      }
      *out = std::move(state);
    };
  }
}

Media::ComResource<Gpu::SamplerState>& SamplerStateList::operator[](int index) {
  // A negative or too-large index throws instead of reaching past the array.
  if (index < 0 || index >= kCount) {
    throw System::Exception::fromFormat("Shader::SamplerStateList::get", "state index out of range.", L"index = %d",
                                        index);
  }
  return entries_[index];
}

}  // namespace Shader
