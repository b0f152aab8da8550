#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/Types.h"

namespace Gpu {

class DeviceCore;
class Context;
class Texture2D;
class ShaderResourceView;
class RenderTargetView;
class UnorderedAccessView;
class Buffer;
class Shader;
class BlendState;
class RasterizerState;
class SamplerState;

struct DeviceOptions {
  std::string adapter;      // part of a device name to prefer; empty: the first hardware device, else any
  bool validation = false;  // load the validation layer and count its messages
};

// The chosen adapter, as the log and the settings show it.
struct AdapterInfo {
  std::string name;
  std::string driver;
  bool hardware = false;
  uint32_t apiVersion = 0;
};

// The device of the layer: creation of every GPU object and the one immediate context. Creation calls return a
// Result (the failure already logged with the Vulkan call that failed) so that callers raise their own errors.
// The device, its objects and its context may be used from any thread.
class Device {
 public:
  // Options default from the environment: KV_GPU_VALIDATION=1 turns on the validation layer.
  static DeviceOptions defaultOptions();
  static Result create(const DeviceOptions& options, std::shared_ptr<Device>* out);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  Context& immediateContext() { return *context_; }
  const AdapterInfo& adapter() const { return adapter_; }

  Result createTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, std::shared_ptr<Texture2D>* out);
  Result createShaderResourceView(const std::shared_ptr<Texture2D>& texture, std::shared_ptr<ShaderResourceView>* out);
  Result createRenderTargetView(const std::shared_ptr<Texture2D>& texture, std::shared_ptr<RenderTargetView>* out);
  Result createUnorderedAccessView(const std::shared_ptr<Texture2D>& texture,
                                   std::shared_ptr<UnorderedAccessView>* out);
  // Constant and vertex buffers; initial may be null (zero-filled).
  Result createBuffer(const BufferDesc& desc, const void* initial, std::shared_ptr<Buffer>* out);
  // Shaders from SPIR-V compiled with the layer's binding bases (see ShaderCompiler). A vertex shader takes its
  // input layout; the stage must match the module's entry point.
  Result createShader(ShaderStage stage, const uint32_t* spirv, size_t words, std::shared_ptr<Shader>* out,
                      const std::vector<InputElement>& inputLayout = {});
  // Equal descriptions give the same object.
  Result createBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>* out);
  Result createRasterizerState(const RasterizerDesc& desc, std::shared_ptr<RasterizerState>* out);
  Result createSamplerState(const SamplerDesc& desc, std::shared_ptr<SamplerState>* out);

  // FormatSupport bits of a DXGI format (0 for a format the layer does not know).
  uint32_t checkFormatSupport(int format) const;
  // 1 when the format renders with that many samples, else 0.
  uint32_t checkMultisampleQualityLevels(int format, uint32_t sampleCount) const;
  // Overlapping fragments of a pixel shader that writes unordered-access views run in draw order: through
  // fragment shader interlock where the driver has it, or on the software driver through the blending the layer
  // forces on such pipelines. Stands in for rasterizer-ordered views.
  bool orderedUnorderedAccess() const;
  // Messages the validation layer reported since creation (0 when it is off).
  int validationMessageCount() const;

  // The texture pool (TexturePool) for the layers above: the bytes it keeps, the bytes of every texture handed
  // out so far (its difference over a frame is what the frame asked for), and its trim to at most keep bytes.
  uint64_t keptTextureBytes() const;
  uint64_t askedTextureBytes() const;
  void trimTexturePool(uint64_t keep);

  const std::shared_ptr<DeviceCore>& core() const { return core_; }

 private:
  Device() = default;
  std::shared_ptr<DeviceCore> core_;
  std::unique_ptr<Context> context_;
  AdapterInfo adapter_;
};

}  // namespace Gpu
