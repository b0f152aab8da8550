/*
 * Turns an FFmpeg error number into an HRESULT: zero or above succeeds, FFmpeg's own codes for
 * broken data, missing parts or end of data get fixed errors, and small negative numbers are read
 * as negated errno values.
 */
#include "platform/av/AvError.h"

extern "C" {
#include <libavutil/error.h>
}

#include "system/Exception.h"

namespace Platform {

int32_t hresultFromAvError(int error) {
  if (error >= 0) return kHResultOk;
  switch (error) {
    case AVERROR_INVALIDDATA:
    case AVERROR_BUG:
    case AVERROR_BUG2:
      return kInvalidData;
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
    case AVERROR_PATCHWELCOME:
    case AVERROR_PROTOCOL_NOT_FOUND:
      return System::Exception::hresultFromWin32(50);
    case AVERROR_EOF:
      return System::Exception::hresultFromWin32(38);
    default:
      break;
  }
  // AVERROR(e) is -e for the C library's error numbers.
  if (error > -4096) return System::Exception::hresultFromErrno(-error);
  return System::Exception::kFail;
}

}  // namespace Platform
