#include "platform/av/AvPictureConverter.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>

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

// One YUY2 row from a luma row and two chroma rows, weighted 3:1 (4:2:0 chroma sits between two luma rows; for
// 4:2:2 both rows are the same). An odd last pixel repeats its luma.
void packRow(const uint8_t* __restrict y, const uint8_t* __restrict u0, const uint8_t* __restrict u1,
             const uint8_t* __restrict v0, const uint8_t* __restrict v1, uint8_t* __restrict out, int width) {
  int pairs = width / 2;
  for (int x = 0; x < pairs; ++x) {
    out[4 * x] = y[2 * x];
    out[4 * x + 1] = static_cast<uint8_t>((u0[x] * 3 + u1[x] + 2) >> 2);
    out[4 * x + 2] = y[2 * x + 1];
    out[4 * x + 3] = static_cast<uint8_t>((v0[x] * 3 + v1[x] + 2) >> 2);
  }
  if (width & 1) {
    out[4 * pairs] = out[4 * pairs + 2] = y[2 * pairs];
    out[4 * pairs + 1] = static_cast<uint8_t>((u0[pairs] * 3 + u1[pairs] + 2) >> 2);
    out[4 * pairs + 3] = static_cast<uint8_t>((v0[pairs] * 3 + v1[pairs] + 2) >> 2);
  }
}

// Studio-range planar 4:2:0 and 4:2:2 go to YUY2 without swscale, whose packing path is several times slower.
bool packYuy2(const AVFrame* frame, AVPixelFormat source, uint8_t* out, int stride) {
  const int width = frame->width, height = frame->height;
  const uint8_t* const* p = frame->data;
  const int* l = frame->linesize;
  if (source == AV_PIX_FMT_YUV422P) {
    for (int r = 0; r < height; ++r) {
      const uint8_t* u = p[1] + static_cast<ptrdiff_t>(r) * l[1];
      const uint8_t* v = p[2] + static_cast<ptrdiff_t>(r) * l[2];
      packRow(p[0] + static_cast<ptrdiff_t>(r) * l[0], u, u, v, v, out + static_cast<ptrdiff_t>(r) * stride, width);
    }
    return true;
  }
  const int chromaRows = (height + 1) / 2;
  for (int r = 0; r < height; ++r) {
    int c = r / 2;
    int neighbour = r & 1 ? std::min(c + 1, chromaRows - 1) : std::max(c - 1, 0);
    packRow(p[0] + static_cast<ptrdiff_t>(r) * l[0], p[1] + static_cast<ptrdiff_t>(c) * l[1],
            p[1] + static_cast<ptrdiff_t>(neighbour) * l[1], p[2] + static_cast<ptrdiff_t>(c) * l[2],
            p[2] + static_cast<ptrdiff_t>(neighbour) * l[2], out + static_cast<ptrdiff_t>(r) * stride, width);
  }
  return true;
}

// Full-range samples squeezed into studio range in place (Y to 16..235, Cb and Cr to 16..240): swscale's packing
// of planar YUV into YUY2 copies the samples and ignores the ranges it was given.
void toStudioRange(uint8_t* out, int stride, int width, int height) {
  static const auto tables = [] {
    struct Tables {
      uint8_t luma[256];
      uint8_t chroma[256];
    } t;
    for (int v = 0; v < 256; ++v) {
      t.luma[v] = static_cast<uint8_t>((16 * 255 + v * 219 + 127) / 255);
      t.chroma[v] = static_cast<uint8_t>((128 * 255 + (v - 128) * 224 + 127) / 255);
    }
    return t;
  }();
  const int bytes = ((width + 1) / 2) * 4;
  for (int r = 0; r < height; ++r) {
    uint8_t* row = out + static_cast<ptrdiff_t>(r) * stride;
    for (int x = 0; x < bytes; x += 2) {
      row[x] = tables.luma[row[x]];
      row[x + 1] = tables.chroma[row[x + 1]];
    }
  }
}

}  // namespace

AvPictureConverter::~AvPictureConverter() { sws_freeContext(sws_); }

bool AvPictureConverter::convert(const AVFrame* frame, AVPixelFormat target, unsigned char* out, int stride,
                                 bool bottomUp, YuvMatrix matrix) {
  bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
  AVPixelFormat source = withoutFullRangeAlias(static_cast<AVPixelFormat>(frame->format), fullRange);
  if (target == AV_PIX_FMT_YUYV422 && !bottomUp && (source == AV_PIX_FMT_YUV420P || source == AV_PIX_FMT_YUV422P)) {
    if (!packYuy2(frame, source, out, stride)) return false;
    if (fullRange) toStudioRange(out, stride, frame->width, frame->height);
    return true;
  }
  if (!sws_ || source != source_ || frame->width != width_ || frame->height != height_ || target != target_ ||
      fullRange != fullRange_ || matrix != matrix_) {
    sws_freeContext(sws_);
    sws_ = sws_getContext(frame->width, frame->height, source, frame->width, frame->height, target, SWS_BILINEAR,
                          nullptr, nullptr, nullptr);
    if (!sws_) return false;
    source_ = source;
    target_ = target;
    width_ = frame->width;
    height_ = frame->height;
    fullRange_ = fullRange;
    matrix_ = matrix;
    const int* coefficients = sws_getCoefficients(matrix == YuvMatrix::kBt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    bool toYuy2 = target == AV_PIX_FMT_YUYV422;
    // Studio-range YUV to YUY2 needs no colour work; leaving the details alone keeps swscale's packing path.
    if (!toYuy2 || fullRange)
      sws_setColorspaceDetails(sws_, coefficients, fullRange ? 1 : 0, coefficients, toYuy2 ? 0 : 1, 0, 1 << 16,
                               1 << 16);
  }
  uint8_t* planes[4] = {bottomUp ? out + static_cast<ptrdiff_t>(frame->height - 1) * stride : out, nullptr, nullptr,
                        nullptr};
  int strides[4] = {bottomUp ? -stride : stride, 0, 0, 0};
  return sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, strides) == frame->height;
}

}  // namespace Platform
