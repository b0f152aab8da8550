#pragma once

#include <vulkan/vulkan.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/Types.h"

namespace Gpu {

class DeviceCore;
class Shader;

struct DescriptorSlot {
  uint32_t binding;
  VkDescriptorType type;
  VkShaderStageFlags stages;
};

struct Pipeline {
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkPipelineLayout layout = VK_NULL_HANDLE;  // one push-descriptor set with only the used bindings
  const std::vector<DescriptorSlot>* slots = nullptr;
  uint64_t shaderIds[2] = {};
};

// Everything a graphics pipeline is made from. Viewport, scissor, blend factor and vertex strides are dynamic.
struct GraphicsPipelineDesc {
  const Shader* vs = nullptr;
  const Shader* ps = nullptr;
  Topology topology = kTopologyTriangleStrip;
  BlendDesc blend;
  RasterizerDesc rasterizer;
  int targetFormats[kRenderTargetSlots] = {};
  uint32_t targetCount = 0;
  uint32_t sampleCount = 1;
  int uavFormats[kUnorderedAccessSlots] = {};  // formats of the views bound at u0..u7 (0: none)
};

// Pipelines made on first use and kept by key: shader pair, topology, input layout (part of the vertex shader),
// blend and rasterizer state, target formats, sample count and the formats of the bound unordered-access views
// (which are patched into the shader). Compute pipelines by shader and view formats.
class PipelineCache {
 public:
  explicit PipelineCache(DeviceCore& core);
  ~PipelineCache();

  // Throw System::Exception when the pipeline cannot be made.
  const Pipeline& graphics(const GraphicsPipelineDesc& desc);
  const Pipeline& compute(const Shader& cs, const int uavFormats[kUnorderedAccessSlots]);
  // Drops the pipelines of a shader that is going away.
  void forget(uint64_t shaderId);

 private:
  struct Layout {
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    std::vector<DescriptorSlot> slots;
  };
  const Layout& layoutFor(const Shader* a, const Shader* b, const char* place);
  VkShaderModule module(const std::vector<uint32_t>& code, const char* place);

  DeviceCore& core_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Pipeline>> pipelines_;
  std::map<std::string, std::unique_ptr<Layout>> layouts_;
  VkPipelineCache cache_ = VK_NULL_HANDLE;
};

}  // namespace Gpu
