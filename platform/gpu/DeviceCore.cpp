/*
 * Builds and tears down the Vulkan instance, the chosen physical device, the logical device and
 * its single queue, and gives the rest of the layer memory allocation, buffer creation and format
 * queries. create runs in a fixed order: instance (with validation layer and messenger when
 * asked), device ranking, property and queue-family queries, feature enabling, vkCreateDevice,
 * then the push-descriptor entry point, PipelineCache and TexturePool. The destructor waits for
 * the device to go idle and releases the pool and pipelines before the device and instance. Fields
 * set during create, such as samplerAnisotropy, hostQueryReset, pixelInterlock and
 * orderedByBlending, tell later code which optional features are on.
 */
#include "platform/gpu/DeviceCore.h"

#include <algorithm>
#include <cstring>

#include "platform/gpu/Device.h"
#include "platform/gpu/PipelineCache.h"
#include "platform/gpu/TexturePool.h"
#include "platform/gpu/VulkanResult.h"
#include "system/Log.h"

namespace Gpu {
namespace {

constexpr const char* kPlace = "Gpu::DeviceCore::create";
constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

// Counts and logs warnings and errors, the only severities the messenger subscribes to; it returns
// VK_FALSE so the Vulkan call that raised the message goes on. The user pointer is the core, which
// outlives its messenger because the destructor destroys the messenger itself.
VKAPI_ATTR VkBool32 VKAPI_CALL onValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   VkDebugUtilsMessageTypeFlagsEXT,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
  auto* core = static_cast<DeviceCore*>(user);
  if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
    ++core->validationMessages;
    System::Log::error("Gpu::Validation", "%s", data && data->pMessage ? data->pMessage : "(no text)");
  }
  return VK_FALSE;
}

// Uses Vulkan's two-call enumeration: first the count, then the list.
bool hasExtension(VkPhysicalDevice physical, const char* name) {
  uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> list(count);
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, list.data());
  return std::any_of(list.begin(), list.end(), [&](auto& e) { return std::strcmp(e.extensionName, name) == 0; });
}

bool hasLayer(const char* name) {
  uint32_t count = 0;
  vkEnumerateInstanceLayerProperties(&count, nullptr);
  std::vector<VkLayerProperties> list(count);
  vkEnumerateInstanceLayerProperties(&count, list.data());
  return std::any_of(list.begin(), list.end(), [&](auto& l) { return std::strcmp(l.layerName, name) == 0; });
}

// The feature set that stands in for Direct3D feature level 11_1 in this layer.
struct Features {
  // Members are declared in reverse chain order so each pNext points to a member already built;
  // one query through base fills all four structures.
  VkPhysicalDeviceRobustness2FeaturesEXT robustness2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT};
  VkPhysicalDeviceVulkan13Features v13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES, &robustness2};
  VkPhysicalDeviceVulkan12Features v12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES, &v13};
  VkPhysicalDeviceFeatures2 base{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &v12};

  void query(VkPhysicalDevice physical) { vkGetPhysicalDeviceFeatures2(physical, &base); }
  // A device lacking any one of these features is skipped during device choice.
  bool sufficient() const {
    const VkPhysicalDeviceFeatures& f = base.features;
    return v13.dynamicRendering && v13.synchronization2 && v13.maintenance4 && v12.timelineSemaphore &&
           robustness2.nullDescriptor && robustness2.robustImageAccess2 && f.robustBufferAccess &&
           f.fragmentStoresAndAtomics && f.shaderStorageImageWriteWithoutFormat &&
           f.shaderStorageImageExtendedFormats && f.independentBlend && f.dualSrcBlend && f.sampleRateShading;
  }
};

// Ranks device types, discrete first; a name match adds 100, so a named integrated GPU scores 103
// and beats an unnamed discrete GPU at 4.
int rank(const VkPhysicalDeviceProperties& p) {
  switch (p.deviceType) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
  }
}

// Lowers ASCII letters only, leaving other bytes unchanged before the substring search.
bool containsNoCase(const std::string& text, const std::string& part) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
  };
  return lower(text).find(lower(part)) != std::string::npos;
}

}  // namespace

Result DeviceCore::create(const DeviceOptions& options, std::shared_ptr<DeviceCore>* out) {
  std::shared_ptr<DeviceCore> core(new DeviceCore());

  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "korvane2";
  app.apiVersion = VK_API_VERSION_1_3;
  std::vector<const char*> layers, extensions;
  if (options.validation) {
    // A missing validation layer fails creation before any instance exists.
    if (!hasLayer(kValidationLayer)) {
      System::Log::error(kPlace, "validation requested but %s is not installed", kValidationLayer);
      return kUnsupported;
    }
    layers.push_back(kValidationLayer);
    extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  }
  VkInstanceCreateInfo ici{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  ici.pApplicationInfo = &app;
  ici.enabledLayerCount = static_cast<uint32_t>(layers.size());
  ici.ppEnabledLayerNames = layers.data();
  ici.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
  ici.ppEnabledExtensionNames = extensions.data();
  // Early returns from here on leave cleanup to ~DeviceCore, which destroys only the handles that
  // are set.
  if (Result r = report(vkCreateInstance(&ici, nullptr, &core->instance), "vkCreateInstance", kPlace); failed(r)) {
    return r;
  }
  if (options.validation) {
    VkDebugUtilsMessengerCreateInfoEXT mci{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    mci.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    mci.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
    mci.pfnUserCallback = onValidationMessage;
    mci.pUserData = core.get();
    auto createMessenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(core->instance, "vkCreateDebugUtilsMessengerEXT"));
    // Without the entry point no messenger exists, so validation messages are neither logged here
    // nor counted.
    if (createMessenger) createMessenger(core->instance, &mci, nullptr, &core->messenger);
  }

  // Device choice: the named adapter when it qualifies, else the best-ranked qualifying one (hardware first).
  uint32_t count = 0;
  vkEnumeratePhysicalDevices(core->instance, &count, nullptr);
  std::vector<VkPhysicalDevice> physicals(count);
  vkEnumeratePhysicalDevices(core->instance, &count, physicals.data());
  // Starting at -1 lets any qualifying device win, since scores are at least 0; the strict
  // comparison keeps the earlier device on a tie.
  int bestScore = -1;
  for (VkPhysicalDevice physical : physicals) {
    VkPhysicalDeviceProperties p;
    vkGetPhysicalDeviceProperties(physical, &p);
    Features features;
    features.query(physical);
    bool qualifies = p.apiVersion >= VK_API_VERSION_1_3 && features.sufficient() &&
                     hasExtension(physical, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME) &&
                     hasExtension(physical, VK_EXT_ROBUSTNESS_2_EXTENSION_NAME);
    System::Log::info(kPlace, "Vulkan device \"%s\" type %d API %u.%u: %s", p.deviceName, static_cast<int>(p.deviceType),
                      VK_API_VERSION_MAJOR(p.apiVersion), VK_API_VERSION_MINOR(p.apiVersion),
                      qualifies ? "usable" : "lacks a required feature");
    if (!qualifies) continue;
    int score = rank(p) + (!options.adapter.empty() && containsNoCase(p.deviceName, options.adapter) ? 100 : 0);
    if (score > bestScore) {
      bestScore = score;
      core->physical = physical;
    }
  }
  if (core->physical == VK_NULL_HANDLE) {
    System::Log::error(kPlace, "no Vulkan 1.3 device with the required features");
    return kUnsupported;
  }
  // A score below 100 means no qualifying device matched the requested name.
  if (!options.adapter.empty() && bestScore < 100) {
    System::Log::warn(kPlace, "adapter \"%s\" not found; using the best available device", options.adapter.c_str());
  }

  // The chain runs props2, push, driver; driver.pNext is cleared afterwards so the stored
  // structure does not point at the local push.
  core->driver.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES;
  VkPhysicalDevicePushDescriptorPropertiesKHR push{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PUSH_DESCRIPTOR_PROPERTIES_KHR};
  push.pNext = &core->driver;
  VkPhysicalDeviceProperties2 props2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2, &push};
  vkGetPhysicalDeviceProperties2(core->physical, &props2);
  core->driver.pNext = nullptr;
  core->properties = props2.properties;
  core->maxPushDescriptors = push.maxPushDescriptors;
  // The llvmpipe software driver gets ordered unordered-access writes through forced blending
  // instead of interlock.
  core->orderedByBlending = core->driver.driverID == VK_DRIVER_ID_MESA_LLVMPIPE;
  vkGetPhysicalDeviceMemoryProperties(core->physical, &core->memory);

  uint32_t familyCount = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(core->physical, &familyCount, nullptr);
  std::vector<VkQueueFamilyProperties> families(familyCount);
  vkGetPhysicalDeviceQueueFamilyProperties(core->physical, &familyCount, families.data());
  // familyCount serves as the "none found" value, since no valid index equals it.
  core->queueFamily = familyCount;
  for (uint32_t i = 0; i < familyCount; ++i) {
    // Takes the first family that has both graphics and compute.
    if ((families[i].queueFlags & (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT)) ==
        (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT)) {
      core->queueFamily = i;
      break;
    }
  }
  if (core->queueFamily == familyCount) return kUnsupported;
  core->timestampValidBits = families[core->queueFamily].timestampValidBits;

  // Required features are set to true, which sufficient() already checked; optional ones copy what
  // the device offers, since asking for an unsupported feature would fail vkCreateDevice.
  Features available;
  available.query(core->physical);
  Features enable;
  enable.base.features.robustBufferAccess = VK_TRUE;
  enable.base.features.fragmentStoresAndAtomics = VK_TRUE;
  enable.base.features.shaderStorageImageWriteWithoutFormat = VK_TRUE;
  enable.base.features.shaderStorageImageExtendedFormats = VK_TRUE;
  enable.base.features.independentBlend = VK_TRUE;
  enable.base.features.dualSrcBlend = VK_TRUE;
  enable.base.features.sampleRateShading = VK_TRUE;
  enable.base.features.samplerAnisotropy = available.base.features.samplerAnisotropy;
  enable.base.features.fillModeNonSolid = available.base.features.fillModeNonSolid;
  core->samplerAnisotropy = available.base.features.samplerAnisotropy;
  enable.v12.timelineSemaphore = VK_TRUE;
  // Pass timing (PassTimer) resets its query pools on the host, so it never breaks a render pass to do so.
  enable.v12.hostQueryReset = available.v12.hostQueryReset;
  core->hostQueryReset = available.v12.hostQueryReset;
  enable.v13.dynamicRendering = VK_TRUE;
  enable.v13.synchronization2 = VK_TRUE;
  enable.v13.maintenance4 = VK_TRUE;
  enable.v13.shaderDemoteToHelperInvocation = VK_TRUE;  // HLSL discard in SPIR-V 1.6 (required by Vulkan 1.3)
  enable.v13.robustImageAccess = available.v13.robustImageAccess;
  enable.robustness2.nullDescriptor = VK_TRUE;
  enable.robustness2.robustImageAccess2 = VK_TRUE;
  enable.robustness2.robustBufferAccess2 = available.robustness2.robustBufferAccess2;

  // Fragment shader interlock stands in for rasterizer-ordered views where the driver has it.
  std::vector<const char*> deviceExtensions = {VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME,
                                               VK_EXT_ROBUSTNESS_2_EXTENSION_NAME};
  VkPhysicalDeviceFragmentShaderInterlockFeaturesEXT interlock{
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FRAGMENT_SHADER_INTERLOCK_FEATURES_EXT};
  // Interlock is queried through its own chain, then reset so only pixel interlock is requested,
  // not the sample or shading-rate variants.
  if (hasExtension(core->physical, VK_EXT_FRAGMENT_SHADER_INTERLOCK_EXTENSION_NAME)) {
    VkPhysicalDeviceFeatures2 query{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &interlock};
    vkGetPhysicalDeviceFeatures2(core->physical, &query);
    interlock.pNext = nullptr;
    if (interlock.fragmentShaderPixelInterlock) {
      interlock = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FRAGMENT_SHADER_INTERLOCK_FEATURES_EXT};
      interlock.fragmentShaderPixelInterlock = VK_TRUE;
      // Inserted right after base, so the enable chain becomes base, interlock, v12, v13,
      // robustness2.
      interlock.pNext = enable.base.pNext;
      enable.base.pNext = &interlock;
      deviceExtensions.push_back(VK_EXT_FRAGMENT_SHADER_INTERLOCK_EXTENSION_NAME);
      core->pixelInterlock = true;
    }
  }

  float priority = 1.0f;
  VkDeviceQueueCreateInfo qci{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  qci.queueFamilyIndex = core->queueFamily;
  qci.queueCount = 1;
  qci.pQueuePriorities = &priority;
  VkDeviceCreateInfo dci{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, &enable.base};
  dci.queueCreateInfoCount = 1;
  dci.pQueueCreateInfos = &qci;
  dci.enabledExtensionCount = static_cast<uint32_t>(deviceExtensions.size());
  dci.ppEnabledExtensionNames = deviceExtensions.data();
  if (Result r = report(vkCreateDevice(core->physical, &dci, nullptr, &core->device), "vkCreateDevice", kPlace);
      failed(r)) {
    return r;
  }
  vkGetDeviceQueue(core->device, core->queueFamily, 0, &core->queue);
  // The push-descriptor command comes from the device; without it creation fails, since pipelines
  // depend on it.
  core->cmdPushDescriptorSet =
      reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(vkGetDeviceProcAddr(core->device, "vkCmdPushDescriptorSetKHR"));
  if (!core->cmdPushDescriptorSet) return kUnsupported;
  // Both are made only after the device and queue exist, as they are built from them.
  core->pipelines = std::make_unique<PipelineCache>(*core);
  core->texturePool = std::make_unique<TexturePool>(core->device);
  *out = std::move(core);
  return kOk;
}

DeviceCore::~DeviceCore() {
  // Waiting first keeps the pool and pipeline cache from releasing objects the GPU may still use.
  if (device) vkDeviceWaitIdle(device);
  texturePool.reset();
  pipelines.reset();
  // The device goes before the messenger and instance, which are destroyed last.
  if (device) vkDestroyDevice(device, nullptr);
  if (messenger) {
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
    if (destroy) destroy(instance, messenger, nullptr);
  }
  if (instance) vkDestroyInstance(instance, nullptr);
}

// Two passes over the memory types pick the lowest-index allowed type: first with required plus
// preferred flags, then with required alone. A host-visible buffer first seeks visible, coherent
// and cached memory and otherwise takes the first visible and coherent type; when none fits,
// kOutOfMemory returns without calling vkAllocateMemory.
Result DeviceCore::allocate(const VkMemoryRequirements& req, VkMemoryPropertyFlags required,
                            VkMemoryPropertyFlags preferred, VkDeviceMemory* out) {
  int chosen = -1;
  for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
    VkMemoryPropertyFlags want = pass == 0 ? (required | preferred) : required;
    for (uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
      if ((req.memoryTypeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & want) == want) {
        chosen = static_cast<int>(i);
        break;
      }
    }
  }
  if (chosen < 0) return kOutOfMemory;
  VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  info.allocationSize = req.size;
  info.memoryTypeIndex = static_cast<uint32_t>(chosen);
  return report(vkAllocateMemory(device, &info, nullptr, out), "vkAllocateMemory", "Gpu::DeviceCore::allocate");
}

Result DeviceCore::createBuffer(VkDeviceSize size, VkBufferUsageFlags usage, bool hostVisible, VkBuffer* buffer,
                                VkDeviceMemory* mem, void** mapped) {
  constexpr const char* place = "Gpu::DeviceCore::createBuffer";
  *buffer = VK_NULL_HANDLE;
  *mem = VK_NULL_HANDLE;
  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  info.size = size;
  info.usage = usage;
  if (Result r = report(vkCreateBuffer(device, &info, nullptr, buffer), "vkCreateBuffer", place); failed(r)) return r;
  VkMemoryRequirements req;
  vkGetBufferMemoryRequirements(device, *buffer, &req);
  VkMemoryPropertyFlags required = hostVisible
                                       ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
                                       : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  VkMemoryPropertyFlags preferred = hostVisible ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT : 0;
  Result r = allocate(req, required, preferred, mem);
  if (!failed(r)) r = report(vkBindBufferMemory(device, *buffer, *mem, 0), "vkBindBufferMemory", place);
  // Host-visible buffers stay mapped over their whole size for the buffer's life.
  if (!failed(r) && hostVisible) r = report(vkMapMemory(device, *mem, 0, VK_WHOLE_SIZE, 0, mapped), "vkMapMemory", place);
  // On any failure the buffer and any allocated memory are released here, so the caller has
  // nothing to free.
  if (failed(r)) {
    vkDestroyBuffer(device, *buffer, nullptr);
    if (*mem) vkFreeMemory(device, *mem, nullptr);
    *buffer = VK_NULL_HANDLE;
    *mem = VK_NULL_HANDLE;
  }
  return r;
}

VkFormatFeatureFlags DeviceCore::optimalFeatures(VkFormat format) const {
  VkFormatProperties p;
  vkGetPhysicalDeviceFormatProperties(physical, format, &p);
  // Only optimal-tiling features are reported, since the layer creates its images with optimal
  // tiling.
  return p.optimalTilingFeatures;
}

}  // namespace Gpu
