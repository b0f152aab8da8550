#pragma once

#include <cstdint>

#include "platform/av/YuvMatrix.h"

namespace Media {

// The matrix by which the decoders turn a YUV picture of that height into RGB: the one the GPU conversion of YUV
// pictures chooses (ResourceConvert::chooseMatrix) by the "Direct3D" setting "InputYUVColorSpace" as it is now,
// the automatic choice while the GPU service is not running. A movie so has the same colours whether its pixel
// format sends it to the GPU as planes or YUY2 or through the decoder's RGB32.
Platform::YuvMatrix pictureMatrix(uint32_t height);

}  // namespace Media
