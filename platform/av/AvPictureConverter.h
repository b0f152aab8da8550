#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "platform/av/YuvMatrix.h"

struct SwsContext;

namespace Platform {

// Converts decoded FFmpeg pictures to the packed layouts the media layers hand out (YUYV422 in studio range,
// BGRA or BGR24 in full range), keeping one scaler while the source stays the same. YUV pictures become RGB by
// the matrix the caller gives, whatever matrix the stream names: the media layer chooses it as it does for the
// YUV pictures it converts itself, so a movie's colours do not depend on its pixel format.
class AvPictureConverter {
 public:
  AvPictureConverter() = default;
  ~AvPictureConverter();
  AvPictureConverter(const AvPictureConverter&) = delete;
  AvPictureConverter& operator=(const AvPictureConverter&) = delete;

  // Writes the picture's rows into out, stride bytes apart; bottomUp writes the last row first.
  bool convert(const AVFrame* frame, AVPixelFormat target, unsigned char* out, int stride, bool bottomUp,
               YuvMatrix matrix);

 private:
  SwsContext* sws_ = nullptr;
  AVPixelFormat source_ = AV_PIX_FMT_NONE;
  AVPixelFormat target_ = AV_PIX_FMT_NONE;
  int width_ = 0;
  int height_ = 0;
  bool fullRange_ = false;
  YuvMatrix matrix_ = YuvMatrix::kBt601;
};

}  // namespace Platform
