#include "platform/av/AvPictureConverter.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace Platform {
namespace {

// swscale warns about the "J" formats; they are the same layouts with full-range samples.
AVPixelFormat withoutFullRangeAlias(AVPixelFormat format, bool& fullRange) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return format;
  }
}

}  // namespace

AvPictureConverter::~AvPictureConverter() { sws_freeContext(sws_); }

bool AvPictureConverter::convert(const AVFrame* frame, AVPixelFormat target, unsigned char* out, int stride,
                                 bool bottomUp) {
  bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
  AVPixelFormat source = withoutFullRangeAlias(static_cast<AVPixelFormat>(frame->format), fullRange);
  if (!sws_ || source != source_ || frame->width != width_ || frame->height != height_ || target != target_ ||
      fullRange != fullRange_ || frame->colorspace != space_) {
    sws_freeContext(sws_);
    sws_ = sws_getContext(frame->width, frame->height, source, frame->width, frame->height, target, SWS_BILINEAR,
                          nullptr, nullptr, nullptr);
    if (!sws_) return false;
    source_ = source;
    target_ = target;
    width_ = frame->width;
    height_ = frame->height;
    fullRange_ = fullRange;
    space_ = frame->colorspace;
    int matrix = SWS_CS_ITU601;
    if (space_ == AVCOL_SPC_BT709 || (space_ == AVCOL_SPC_UNSPECIFIED && frame->height > 576))
      matrix = SWS_CS_ITU709;
    else if (space_ == AVCOL_SPC_BT2020_NCL || space_ == AVCOL_SPC_BT2020_CL)
      matrix = SWS_CS_BT2020;
    const int* coefficients = sws_getCoefficients(matrix);
    int targetRange = target == AV_PIX_FMT_YUYV422 ? 0 : 1;
    sws_setColorspaceDetails(sws_, coefficients, fullRange ? 1 : 0, coefficients, targetRange, 0, 1 << 16, 1 << 16);
  }
  uint8_t* planes[4] = {bottomUp ? out + static_cast<ptrdiff_t>(frame->height - 1) * stride : out, nullptr, nullptr,
                        nullptr};
  int strides[4] = {bottomUp ? -stride : stride, 0, 0, 0};
  return sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, strides) == frame->height;
}

}  // namespace Platform
