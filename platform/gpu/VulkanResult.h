#pragma once

#include <vulkan/vulkan.h>

#include "platform/gpu/Types.h"

namespace Gpu {

// The HRESULT-like value of a Vulkan result: out of memory, lost device and missing features keep their
// Direct3D meaning so that callers and their error texts read the same as on Windows.
Result resultOf(VkResult result);
const char* vkResultName(VkResult result);

// Logs a failed Vulkan call (the call, its result and the place) at WARN and returns its Result; kOk for success.
Result report(VkResult result, const char* call, const char* place);

// For calls that Direct3D declares without a result (draws, copies, flushes): a failure throws
// System::Exception::fromHResult with the Vulkan call as the call text.
void throwIfFailed(VkResult result, const char* call, const char* place);

}  // namespace Gpu
