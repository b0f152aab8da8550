#pragma once

namespace Platform {

// The matrix by which the converters turn YUV samples into RGB (the caller's choice; converting YUV into YUY2
// keeps the samples as they are).
enum class YuvMatrix { kBt601, kBt709 };

}  // namespace Platform
