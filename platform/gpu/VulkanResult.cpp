/*
 * Turns Vulkan results into the layer's HRESULT-like codes, which are either logged at WARN and
 * returned or thrown as an exception. Both paths share one mapping, and a name table makes the log
 * readable.
 */
#include "platform/gpu/VulkanResult.h"

#include "system/Exception.h"
#include "system/Log.h"

namespace Gpu {

Result resultOf(VkResult result) {
  switch (result) {
    case VK_SUCCESS: return kOk;
    case VK_ERROR_OUT_OF_HOST_MEMORY: return kOutOfMemory;
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return kOutOfMemory;
    case VK_ERROR_OUT_OF_POOL_MEMORY: return kOutOfMemory;
    case VK_ERROR_DEVICE_LOST: return kDeviceRemoved;
    case VK_ERROR_INCOMPATIBLE_DRIVER: return kUnsupported;
    case VK_ERROR_EXTENSION_NOT_PRESENT: return kUnsupported;
    case VK_ERROR_FEATURE_NOT_PRESENT: return kUnsupported;
    case VK_ERROR_LAYER_NOT_PRESENT: return kUnsupported;
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return kInvalidArgument;
    case VK_TIMEOUT: return kWaitTimeout;
    // Other positive values, such as VK_NOT_READY and VK_INCOMPLETE, are non-error statuses and
    // count as success. Any other negative value becomes a generic failure.
    default: return result > 0 ? kOk : kFail;
  }
}

const char* vkResultName(VkResult result) {
  switch (result) {
    case VK_SUCCESS: return "VK_SUCCESS";
    case VK_NOT_READY: return "VK_NOT_READY";
    case VK_TIMEOUT: return "VK_TIMEOUT";
    case VK_INCOMPLETE: return "VK_INCOMPLETE";
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case VK_ERROR_INITIALIZATION_FAILED: return "VK_ERROR_INITIALIZATION_FAILED";
    case VK_ERROR_DEVICE_LOST: return "VK_ERROR_DEVICE_LOST";
    case VK_ERROR_LAYER_NOT_PRESENT: return "VK_ERROR_LAYER_NOT_PRESENT";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "VK_ERROR_EXTENSION_NOT_PRESENT";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "VK_ERROR_FEATURE_NOT_PRESENT";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "VK_ERROR_INCOMPATIBLE_DRIVER";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    case VK_ERROR_OUT_OF_POOL_MEMORY: return "VK_ERROR_OUT_OF_POOL_MEMORY";
    default: return "VkResult";
  }
}

Result report(VkResult result, const char* call, const char* place) {
  // Only VK_SUCCESS skips the log. A positive status such as VK_INCOMPLETE is logged at WARN yet
  // still returns kOk.
  if (result == VK_SUCCESS) return kOk;
  System::Log::warn(place, "%s failed: %s (%d)", call, vkResultName(result), static_cast<int>(result));
  return resultOf(result);
}

void throwIfFailed(VkResult result, const char* call, const char* place) {
  // Positive statuses, VK_TIMEOUT among them, pass without throwing. Only negative error codes
  // throw.
  if (result < 0) throw System::Exception::fromHResult(call, place, resultOf(result));
}

}  // namespace Gpu
