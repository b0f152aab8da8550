/*
 * Maps DXGI format codes to how the layer stores each format in Vulkan: the Vulkan format of the
 * image that holds the bytes, the bytes per texel of that image, the SPIR-V format of a storage
 * view, the emulation and whether the format is integer. formatInfo searches the fixed table
 * below. The pointer it returns points into static storage, so it stays valid for the life of the
 * program. It returns null for a code with no entry, and callers treat that as an unknown format.
 */
#include "platform/gpu/FormatTable.h"

#include "platform/gpu/Types.h"

namespace Gpu {
namespace {

// SPIR-V image formats (the ImageFormat enumeration).
constexpr uint32_t kSpvUnknown = 0, kSpvRgba32f = 1, kSpvRgba16f = 2, kSpvR32f = 3, kSpvRgba8 = 4, kSpvRg32f = 6,
                   kSpvRg16f = 7, kSpvR16f = 9, kSpvRgba16 = 10, kSpvRg8 = 13, kSpvR16 = 14, kSpvR8 = 15,
                   kSpvRgba16Snorm = 16, kSpvR32i = 24, kSpvR32ui = 33;

// Several entries share one Vulkan format and differ only in their emulation: A8 on R8, G8R8_G8B8
// on RGBA8, and B8G8R8X8 on B8G8R8A8. For the packed 4:2:2 entry, the four bytes per texel are one
// texel of the half-width RGBA8 image. An entry with kSpvUnknown can back a storage view only if
// the shader never reads it, because patchStorageFormats throws when it is read.
const FormatInfo kFormats[] = {
    {Format::kR32G32B32A32Float, VK_FORMAT_R32G32B32A32_SFLOAT, 16, kSpvRgba32f, Emulation::kNone, false},
    {Format::kR32G32B32Float, VK_FORMAT_R32G32B32_SFLOAT, 12, kSpvUnknown, Emulation::kNone, false},
    {Format::kR16G16B16A16Float, VK_FORMAT_R16G16B16A16_SFLOAT, 8, kSpvRgba16f, Emulation::kNone, false},
    {Format::kR16G16B16A16Unorm, VK_FORMAT_R16G16B16A16_UNORM, 8, kSpvRgba16, Emulation::kNone, false},
    {Format::kR16G16B16A16Snorm, VK_FORMAT_R16G16B16A16_SNORM, 8, kSpvRgba16Snorm, Emulation::kNone, false},
    {Format::kR32G32Float, VK_FORMAT_R32G32_SFLOAT, 8, kSpvRg32f, Emulation::kNone, false},
    {Format::kR8G8B8A8Unorm, VK_FORMAT_R8G8B8A8_UNORM, 4, kSpvRgba8, Emulation::kNone, false},
    {Format::kR8G8B8A8UnormSrgb, VK_FORMAT_R8G8B8A8_SRGB, 4, kSpvUnknown, Emulation::kNone, false},
    {Format::kR16G16Float, VK_FORMAT_R16G16_SFLOAT, 4, kSpvRg16f, Emulation::kNone, false},
    {Format::kR32Float, VK_FORMAT_R32_SFLOAT, 4, kSpvR32f, Emulation::kNone, false},
    {Format::kR32Uint, VK_FORMAT_R32_UINT, 4, kSpvR32ui, Emulation::kNone, true},
    {Format::kR32Sint, VK_FORMAT_R32_SINT, 4, kSpvR32i, Emulation::kNone, true},
    {Format::kR8G8Unorm, VK_FORMAT_R8G8_UNORM, 2, kSpvRg8, Emulation::kNone, false},
    {Format::kR16Float, VK_FORMAT_R16_SFLOAT, 2, kSpvR16f, Emulation::kNone, false},
    {Format::kR16Unorm, VK_FORMAT_R16_UNORM, 2, kSpvR16, Emulation::kNone, false},
    {Format::kR8Unorm, VK_FORMAT_R8_UNORM, 1, kSpvR8, Emulation::kNone, false},
    {Format::kA8Unorm, VK_FORMAT_R8_UNORM, 1, kSpvR8, Emulation::kAlphaOnly, false},
    {Format::kG8R8G8B8Unorm, VK_FORMAT_R8G8B8A8_UNORM, 4, kSpvRgba8, Emulation::kPacked422, false},
    {Format::kB8G8R8A8Unorm, VK_FORMAT_B8G8R8A8_UNORM, 4, kSpvUnknown, Emulation::kNone, false},
    {Format::kB8G8R8X8Unorm, VK_FORMAT_B8G8R8A8_UNORM, 4, kSpvUnknown, Emulation::kNoAlpha, false},
};

}  // namespace

// A linear scan of the table that returns the first entry whose code matches.
const FormatInfo* formatInfo(int dxgi) {
  for (const FormatInfo& f : kFormats) {
    if (f.dxgi == dxgi) return &f;
  }
  return nullptr;
}

}  // namespace Gpu
