#pragma once

#include <vulkan/vulkan.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/Types.h"

namespace Gpu {

class PipelineCache;
class TexturePool;
class BlendState;
class RasterizerState;
class SamplerState;
struct DeviceOptions;

// The Vulkan objects every GPU object of the layer needs: instance, device, the queue and its mutex, the pipeline
// cache and the state deduplication. Objects hold it by shared pointer, so it lives until the last of them goes.
class DeviceCore {
 public:
  static Result create(const DeviceOptions& options, std::shared_ptr<DeviceCore>* out);
  ~DeviceCore();
  DeviceCore(const DeviceCore&) = delete;
  DeviceCore& operator=(const DeviceCore&) = delete;

  uint64_t nextId() { return ++ids_; }

  // Memory of a type with the wanted properties (falling back to any allowed type when preferred bits are missing).
  Result allocate(const VkMemoryRequirements& req, VkMemoryPropertyFlags required, VkMemoryPropertyFlags preferred,
                  VkDeviceMemory* out);
  // A buffer bound to its own memory; host-visible buffers come back mapped.
  Result createBuffer(VkDeviceSize size, VkBufferUsageFlags usage, bool hostVisible, VkBuffer* buffer,
                      VkDeviceMemory* memory, void** mapped);
  VkFormatFeatureFlags optimalFeatures(VkFormat format) const;
  VkSampleCountFlags colorSampleCounts() const { return properties.limits.framebufferColorSampleCounts; }

  VkInstance instance = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  uint32_t queueFamily = 0;
  std::mutex queueMutex;  // every submit and wait on the one queue
  VkPhysicalDeviceProperties properties{};
  VkPhysicalDeviceDriverProperties driver{};
  VkPhysicalDeviceMemoryProperties memory{};
  uint32_t maxPushDescriptors = 0;
  bool samplerAnisotropy = false;
  bool orderedByBlending = false;  // the driver shades overlapping fragments in order when blending is on
  bool pixelInterlock = false;     // fragment shader interlock enabled: UAV-writing pixel shaders run ordered
  uint32_t timestampValidBits = 0;  // of the queue's timestamps; 0: the queue has none
  bool hostQueryReset = false;      // query pools can be reset by the host
  PFN_vkCmdPushDescriptorSetKHR cmdPushDescriptorSet = nullptr;
  std::atomic<int> validationMessages{0};
  std::unique_ptr<PipelineCache> pipelines;
  std::unique_ptr<TexturePool> texturePool;

  // Immutable state objects, deduplicated by description.
  std::mutex stateMutex;
  std::vector<std::weak_ptr<BlendState>> blendStates;
  std::vector<std::weak_ptr<RasterizerState>> rasterizerStates;
  std::vector<std::weak_ptr<SamplerState>> samplerStates;

 private:
  DeviceCore() = default;
  std::atomic<uint64_t> ids_{0};
};

}  // namespace Gpu
