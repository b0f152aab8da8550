/*
 * Builds each of the list's rasterizer states from one row of a fixed table. The constructor gives
 * every entry a generator that creates its state on the device when called. operator[] hands out
 * an entry after a range check, and the header's get uses it to create and return the state.
 */
#include "media/gpu/RasterizerStateList.h"

#include "media/gpu/Direct3DService.h"
#include "platform/gpu/Device.h"

namespace Shader {
namespace {

struct Row {
  uint8_t fill, cull;
};
// Rows follow the Index order (kSolid, kSolidCullBack, kWireframe), so a new state needs its row
// at its enum value.
constexpr Row kRows[RasterizerStateList::kCount] = {
    {Gpu::kFillSolid, Gpu::kCullNone},
    {Gpu::kFillSolid, Gpu::kCullBack},
    {Gpu::kFillWireframe, Gpu::kCullNone},
};

}  // namespace

RasterizerStateList::RasterizerStateList() {
  for (int i = 0; i < kCount; ++i) {
    // Capturing i by value gives each generator its own row. A failed creation throws with the
    // device's result code.
    entries_[i].generator = [i](std::shared_ptr<Gpu::RasterizerState>* out) {
      Gpu::RasterizerDesc desc;
      desc.fillMode = kRows[i].fill;
      desc.cullMode = kRows[i].cull;
      desc.frontCounterClockwise = false;
      desc.depthClipEnable = true;
      std::shared_ptr<Gpu::RasterizerState> state;
      if (Gpu::Result r = Media::Direct3DService::Get().device->createRasterizerState(desc, &state); Gpu::failed(r)) {
        throw System::Exception::fromHResult("Direct3DService::Get().device->CreateRasterizerState",
                                             "Shader::RasterizerStateList::{ctor}::generator", r);
      }
      *out = std::move(state);
    };
  }
}

Media::ComResource<Gpu::RasterizerState>& RasterizerStateList::operator[](int index) {
  if (index < 0 || index >= kCount) {
    throw System::Exception::fromFormat("Shader::RasterizerStateList::get", "state index out of range.", L"index = %d",
                                        index);
  }
  return entries_[index];
}

}  // namespace Shader
