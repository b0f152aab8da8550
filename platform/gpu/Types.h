#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The descriptions and codes of the GPU layer. They keep the shape and the numbers of the Direct3D 11 interface
// the system is written against (DXGI format codes, bind flags, blend factors), so callers pass their values
// through unchanged. No Vulkan type appears in the public headers of this layer.
namespace Gpu {

// HRESULT-like results of the layer's creation calls; negative values are failures.
using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kFail = static_cast<int32_t>(0x80004005);
constexpr Result kInvalidArgument = static_cast<int32_t>(0x80070057);
constexpr Result kOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr Result kUnsupported = static_cast<int32_t>(0x887A0004);    // no device or feature for the request
constexpr Result kDeviceRemoved = static_cast<int32_t>(0x887A0005);  // the device was lost
constexpr Result kWaitTimeout = static_cast<int32_t>(0x887A0027);
inline bool failed(Result r) { return r < 0; }

// DXGI format codes the layer knows (others are refused with kInvalidArgument).
namespace Format {
constexpr int kUnknown = 0;
constexpr int kR32G32B32A32Float = 2;
constexpr int kR32G32B32Float = 6;
constexpr int kR16G16B16A16Float = 10;
constexpr int kR16G16B16A16Unorm = 11;
constexpr int kR16G16B16A16Snorm = 13;
constexpr int kR32G32Float = 16;
constexpr int kR8G8B8A8Unorm = 28;
constexpr int kR8G8B8A8UnormSrgb = 29;
constexpr int kR16G16Float = 34;
constexpr int kR32Float = 41;
constexpr int kR32Uint = 42;
constexpr int kR32Sint = 43;
constexpr int kR8G8Unorm = 49;
constexpr int kR16Float = 54;
constexpr int kR16Unorm = 56;
constexpr int kR8Unorm = 61;
constexpr int kA8Unorm = 65;
constexpr int kG8R8G8B8Unorm = 69;  // YUY2 bytes Y0 U Y1 V: a texel reads (U, Y, V, 1)
constexpr int kB8G8R8A8Unorm = 87;
constexpr int kB8G8R8X8Unorm = 88;
}  // namespace Format

// Bind flags (D3D11 values).
enum BindFlag : uint32_t {
  kBindVertexBuffer = 0x1,
  kBindConstantBuffer = 0x4,
  kBindShaderResource = 0x8,
  kBindRenderTarget = 0x20,
  kBindUnorderedAccess = 0x80,
};

// Format support bits reported by Device::checkFormatSupport (D3D11 values).
enum FormatSupport : uint32_t {
  kSupportBuffer = 0x1,
  kSupportTexture2D = 0x20,
  kSupportShaderLoad = 0x100,
  kSupportShaderSample = 0x200,
  kSupportRenderTarget = 0x4000,
  kSupportBlendable = 0x8000,
  kSupportMultisampleResolve = 0x40000,
  kSupportMultisampleRenderTarget = 0x200000,
  kSupportTypedUnorderedAccessView = 0x400000,
};

struct SampleDesc {
  uint32_t count = 1;
  uint32_t quality = 0;
};

struct Texture2DDesc {
  uint32_t width = 0;
  uint32_t height = 0;
  int format = Format::kUnknown;
  SampleDesc sample;
  uint32_t bindFlags = kBindShaderResource;
  bool cpuRead = false;  // a staging texture: no bind flags, read back with Context::map
  // The creator writes every texel before anything reads one (a full-target pass, a whole copy): the texture is
  // not cleared to zero when it is made.
  bool overwritten = false;
};

// Initial texels: rows rowPitch bytes apart; a pitch shorter than a row fills the rest of that row with zero.
struct SubresourceData {
  const void* data = nullptr;
  uint32_t rowPitch = 0;
};

struct BufferDesc {
  uint32_t byteWidth = 0;
  uint32_t bindFlags = kBindConstantBuffer;
};

// Blend factors and operations (D3D11 values).
enum Blend : uint8_t {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSrcColor = 3,
  kBlendInvSrcColor = 4,
  kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6,
  kBlendDestAlpha = 7,
  kBlendInvDestAlpha = 8,
  kBlendDestColor = 9,
  kBlendInvDestColor = 10,
  kBlendSrcAlphaSat = 11,
  kBlendFactor = 14,
  kBlendInvFactor = 15,
  kBlendSrc1Color = 16,
  kBlendInvSrc1Color = 17,
  kBlendSrc1Alpha = 18,
  kBlendInvSrc1Alpha = 19,
};
enum BlendOp : uint8_t { kOpAdd = 1, kOpSubtract = 2, kOpRevSubtract = 3, kOpMin = 4, kOpMax = 5 };

struct RenderTargetBlendDesc {
  bool blendEnable = false;
  uint8_t srcBlend = kBlendOne;
  uint8_t destBlend = kBlendZero;
  uint8_t blendOp = kOpAdd;
  uint8_t srcBlendAlpha = kBlendOne;
  uint8_t destBlendAlpha = kBlendZero;
  uint8_t blendOpAlpha = kOpAdd;
  uint8_t writeMask = 0xf;
  bool operator==(const RenderTargetBlendDesc&) const = default;
};

struct BlendDesc {
  bool alphaToCoverage = false;
  bool independentBlend = false;
  RenderTargetBlendDesc target[8];
  bool operator==(const BlendDesc&) const = default;
};

enum FillMode : uint8_t { kFillWireframe = 2, kFillSolid = 3 };
enum CullMode : uint8_t { kCullNone = 1, kCullFront = 2, kCullBack = 3 };

struct RasterizerDesc {
  uint8_t fillMode = kFillSolid;
  uint8_t cullMode = kCullBack;
  bool frontCounterClockwise = false;
  int32_t depthBias = 0;
  float depthBiasClamp = 0;
  float slopeScaledDepthBias = 0;
  bool depthClipEnable = true;
  bool scissorEnable = false;
  bool multisampleEnable = false;
  bool antialiasedLineEnable = false;
  bool operator==(const RasterizerDesc&) const = default;
};

// Sampler filters: the D3D11 codes of the point/linear combinations and anisotropic.
enum Filter : uint32_t {
  kFilterMinMagMipPoint = 0x0,
  kFilterMinMagPointMipLinear = 0x1,
  kFilterMinPointMagLinearMipPoint = 0x4,
  kFilterMinPointMagMipLinear = 0x5,
  kFilterMinLinearMagMipPoint = 0x10,
  kFilterMinLinearMagPointMipLinear = 0x11,
  kFilterMinMagLinearMipPoint = 0x14,
  kFilterMinMagMipLinear = 0x15,
  kFilterAnisotropic = 0x55,
};
enum AddressMode : uint8_t { kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3, kAddressBorder = 4, kAddressMirrorOnce = 5 };

struct SamplerDesc {
  uint32_t filter = kFilterMinMagMipLinear;
  uint8_t addressU = kAddressClamp;
  uint8_t addressV = kAddressClamp;
  uint8_t addressW = kAddressClamp;
  float mipLodBias = 0;
  uint32_t maxAnisotropy = 1;
  uint32_t comparisonFunc = 0;
  float borderColor[4] = {0, 0, 0, 0};
  float minLod = 0;
  float maxLod = 3.402823466e+38f;
  bool operator==(const SamplerDesc&) const = default;
};

// One element of a vertex shader's input layout. Elements are matched to the shader's inputs in declaration
// order (element i feeds the shader's i-th input); the semantic is kept for the caller's checks and the log.
struct InputElement {
  std::string semanticName;
  uint32_t semanticIndex = 0;
  int format = Format::kUnknown;
  uint32_t inputSlot = 0;
  uint32_t alignedByteOffset = 0;
  bool operator==(const InputElement&) const = default;
};

enum Topology : uint8_t {
  kTopologyUndefined = 0,
  kTopologyPointList = 1,
  kTopologyLineList = 2,
  kTopologyLineStrip = 3,
  kTopologyTriangleList = 4,
  kTopologyTriangleStrip = 5,
};

struct Viewport {
  float topLeftX = 0;
  float topLeftY = 0;
  float width = 0;
  float height = 0;
  float minDepth = 0;
  float maxDepth = 1;
  bool operator==(const Viewport&) const = default;
};

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// A texel box: [left, right) x [top, bottom).
struct Box {
  uint32_t left = 0, top = 0, front = 0, right = 0, bottom = 0, back = 1;
};

struct MappedSubresource {
  void* data = nullptr;
  uint32_t rowPitch = 0;
  uint32_t depthPitch = 0;
};

enum class ShaderStage : uint8_t { kVertex, kPixel, kCompute };

// The GPU time of one kind of command (Context::setPassTiming): the kind ("draw", "dispatch", "clear", "copy",
// "read-back", "upload", "resolve"), the shader's name for draws and dispatches (empty for a shader compiled at
// run time), how many ran and their milliseconds.
struct PassTime {
  std::string kind;
  std::string shader;
  uint64_t count = 0;
  double milliseconds = 0;
};

// Register slot counts of one stage, and the descriptor binding base of each register class. Shaders are
// compiled with these bases (HLSL register tN -> binding N, sN -> 16 + N, bN -> 32 + N, uN -> 48 + N); vertex
// shaders' bindings are moved up by kVertexBindingOffset when they are loaded, so both stages share one set.
constexpr uint32_t kShaderResourceSlots = 16;
constexpr uint32_t kSamplerSlots = 16;
constexpr uint32_t kConstantBufferSlots = 14;
constexpr uint32_t kUnorderedAccessSlots = 8;
constexpr uint32_t kRenderTargetSlots = 8;
constexpr uint32_t kVertexBufferSlots = 16;
constexpr uint32_t kTextureBindingBase = 0;
constexpr uint32_t kSamplerBindingBase = 16;
constexpr uint32_t kConstantBufferBindingBase = 32;
constexpr uint32_t kUnorderedAccessBindingBase = 48;
constexpr uint32_t kVertexBindingOffset = 64;

}  // namespace Gpu
