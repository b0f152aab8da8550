#pragma once

#include <cstdint>

namespace Platform {

// FFmpeg's error numbers as the HRESULTs that the system's error texts carry: an errno-based error becomes the
// Win32 error of that errno, broken data "The data is invalid.", a missing decoder or demuxer "The request is
// not supported.", the end of the data "Reached the end of the file."; anything else is E_FAIL.
int32_t hresultFromAvError(int error);

// HRESULTs of the media layers.
constexpr int32_t kHResultOk = 0;
constexpr int32_t kInvalidMediaType = static_cast<int32_t>(0xC00D36B4);  // the type is refused
constexpr int32_t kInvalidStreamNumber = static_cast<int32_t>(0xC00D36B3);
constexpr int32_t kInvalidData = static_cast<int32_t>(0x8007000D);

}  // namespace Platform
