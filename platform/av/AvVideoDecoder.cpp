/*
 * Decodes compressed video frames with FFmpeg into RGB24, RGB32 or YUY2 rows that a caller
 * supplies, given the stream's stored format: a 40-byte picture header, optionally followed by
 * codec data or a colour table. open or locate picks the decoder from the compression code, query
 * checks an output type without keeping anything, and begin opens the decoder for one output type.
 * After that, send feeds packets and receive takes pictures, each carrying the tag of the packet
 * it was coded in. convert writes the last received picture, endOfData drains the decoder, and
 * restart discards what it holds.
 */
#include "platform/av/AvVideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/av/AvLog.h"
#include "platform/av/AvPictureConverter.h"

namespace Platform {
namespace {

// The header's fields are little-endian: width at 4, height at 8, bits per pixel at 14,
// compression at 16, colours used at 32; anything past byte 40 is codec data or a colour table.
constexpr size_t kHeaderSize = 40;

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct StoredFormat {
  int width = 0;
  int height = 0;  // negative: top row first
  int bits = 0;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  const uint8_t* extra = nullptr;
  size_t extraSize = 0;

  // Fails on a null or short format or on sizes out of range; the pointers it sets refer into
  // format and are valid only while that buffer lives.
  bool read(const uint8_t* format, size_t size) {
    if (!format || size < kHeaderSize) return false;
    width = static_cast<int32_t>(read32(format + 4));
    height = static_cast<int32_t>(read32(format + 8));
    bits = read16(format + 14);
    compression = read32(format + 16);
    colorsUsed = read32(format + 32);
    extra = format + kHeaderSize;
    extraSize = size - kHeaderSize;
    // Accepts widths 1..32768 and heights ±1..32768; a height of 0 is refused.
    return width > 0 && height != 0 && width <= 32768 && height >= -32768 && height <= 32768;
  }
};

// Upper- or lower-cases each of the four bytes, so with upper true, 'h264' becomes 'H264'.
uint32_t foldCase(uint32_t fourcc, bool upper) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    unsigned char c = static_cast<unsigned char>(fourcc >> (i * 8));
    if (upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    out |= uint32_t(c) << (i * 8);
  }
  return out;
}

const AVCodec* decoderFor(uint32_t fourcc) {
  const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
  // Tries the code as stored, then upper-case, then lower-case, and takes the first one FFmpeg's
  // RIFF table knows.
  for (uint32_t tag : {fourcc, foldCase(fourcc, true), foldCase(fourcc, false)}) {
    AVCodecID id = av_codec_get_id(tables, tag);
    if (id != AV_CODEC_ID_NONE) return avcodec_find_decoder(id);
  }
  return nullptr;
}

// Codecs whose pictures are RGB (often with alpha) whatever their first picture shows.
bool rgbCodec(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_PNG:
    case AV_CODEC_ID_QTRLE:
    case AV_CODEC_ID_MSRLE:
    case AV_CODEC_ID_MSVIDEO1:
    case AV_CODEC_ID_TSCC:
    case AV_CODEC_ID_TSCC2:
    case AV_CODEC_ID_CSCD:
    case AV_CODEC_ID_ZLIB:
    case AV_CODEC_ID_ZMBV:
    case AV_CODEC_ID_BMP:
    case AV_CODEC_ID_TARGA:
    case AV_CODEC_ID_TIFF:
    case AV_CODEC_ID_RAWVIDEO: return true;
    default: return false;
  }
}

// Palettized and alpha formats count as RGB, as do plain RGB ones.
bool rgbFormat(AVPixelFormat format) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  return desc && (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_ALPHA));
}

}  // namespace

struct AvVideoDecoder::State {
  const AVCodec* decoder = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AvPictureConverter converter;
  YuvMatrix matrix = YuvMatrix::kBt601;
  AVPixelFormat target = AV_PIX_FMT_NONE;
  int width = 0;
  int height = 0;
  int stride = 0;
  bool bottomUp = false;
  std::vector<uint8_t> palette;  // AVPALETTE_SIZE bytes for palettized formats, sent with the next packet
  bool sendPalette = false;
  bool received = false;  // frame holds the picture received last
  bool ended = false;     // the end of the data was sent: the next packet starts afresh
  // Stays set from the first picture that comes out with a smaller tag than one before it, until
  // end().
  bool reordered = false;
  // The highest tag received so far, so reordering is caught even after several pictures.
  int64_t lastTag = INT64_MIN;

  ~State() { end(); }

  // Frees the decoder context, packet and frame. The decoder chosen by open is kept, so begin can
  // start it again.
  void end() {
    avcodec_free_context(&codec);
    av_packet_free(&packet);
    av_frame_free(&frame);
    palette.clear();
    sendPalette = false;
    forget();
    reordered = false;
  }

  // Drops the held picture and the drain state. The reordered flag is kept, since the same stream
  // keeps its B-frames after a flush.
  void forget() {
    if (frame) av_frame_unref(frame);
    received = false;
    ended = false;
    lastTag = INT64_MIN;
  }

  // A decoder context for the stored format, opened; null when the decoder refuses it.
  AVCodecContext* openContext(const StoredFormat& f) {
    AVCodecContext* c = avcodec_alloc_context3(decoder);
    if (!c) return nullptr;
    c->width = f.width;
    c->height = std::abs(f.height);
    c->bits_per_coded_sample = f.bits;
    c->codec_tag = f.compression;
    // A thread count of 0 lets FFmpeg choose how many threads to run.
    c->thread_count = 0;
    // Slices only: frame threads would hold pictures back by one more packet per thread.
    c->thread_type = FF_THREAD_SLICE;
    if (f.extraSize) {
      // FFmpeg reads codec data past its end, so the buffer is allocated zeroed with the required
      // padding.
      c->extradata = static_cast<uint8_t*>(av_mallocz(f.extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
      if (!c->extradata) {
        avcodec_free_context(&c);
        return nullptr;
      }
      std::memcpy(c->extradata, f.extra, f.extraSize);
      c->extradata_size = static_cast<int>(f.extraSize);
    }
    // On failure avcodec_free_context nulls c, so null is returned.
    if (avcodec_open2(c, decoder, nullptr) < 0) avcodec_free_context(&c);
    return c;
  }

  // Only YUY2 at 16 bits or uncompressed RGB at 24 or 32 bits can be output. A throwaway opened
  // context tells the decoder's picture format; where it is not yet known, the codec list decides.
  bool accepts(const StoredFormat& f, uint32_t compression, int bits) {
    bool yuy2 = compression == kYuy2 && bits == 16;
    bool rgb = compression == 0 && (bits == 24 || bits == 32);
    if (!decoder || !(yuy2 || rgb)) return false;
    AVCodecContext* probe = openContext(f);
    if (!probe) return false;
    bool rgbPictures = probe->pix_fmt != AV_PIX_FMT_NONE ? rgbFormat(probe->pix_fmt) : rgbCodec(decoder->id);
    avcodec_free_context(&probe);
    // RGB output is always accepted; YUY2 is refused for decoders whose pictures are RGB,
    // palettized or alpha.
    return rgb || !rgbPictures;
  }
};

// FFmpeg's log is routed before any decoder is opened.
AvVideoDecoder::AvVideoDecoder() : state_(std::make_unique<State>()) { routeAvLog(); }
AvVideoDecoder::~AvVideoDecoder() = default;

// Closing first means a session begun earlier never outlives a change of decoder.
bool AvVideoDecoder::open(uint32_t fourcc) {
  close();
  state_->decoder = decoderFor(fourcc);
  return state_->decoder != nullptr;
}

bool AvVideoDecoder::locate(const uint8_t* format, size_t size) {
  StoredFormat f;
  if (!f.read(format, size)) return false;
  return open(f.compression);
}

bool AvVideoDecoder::isOpen() const { return state_->decoder != nullptr; }

void AvVideoDecoder::close() {
  state_->end();
  state_->decoder = nullptr;
}

// Leaves the decoder state untouched apart from the temporary probe.
bool AvVideoDecoder::query(const uint8_t* format, size_t size, uint32_t outputCompression, int outputBits) {
  StoredFormat f;
  return f.read(format, size) && state_->accepts(f, outputCompression, outputBits);
}

bool AvVideoDecoder::begin(const uint8_t* format, size_t size, uint32_t outputCompression, int outputBits) {
  State& s = *state_;
  s.end();
  StoredFormat f;
  if (!f.read(format, size) || !s.accepts(f, outputCompression, outputBits)) return false;
  s.codec = s.openContext(f);
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  if (!s.codec || !s.packet || !s.frame) {
    s.end();
    return false;
  }
  s.width = f.width;
  s.height = std::abs(f.height);
  // Rows are padded to a multiple of 4 bytes: for example, width 101 at 24 bits is 303 bytes,
  // rounded up to 304.
  s.stride = (s.width * outputBits / 8 + 3) & ~3;
  s.target = outputCompression == kYuy2 ? AV_PIX_FMT_YUYV422 : outputBits == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
  // RGB rows are written bottom row first; YUY2 rows are written top row first.
  s.bottomUp = outputCompression == 0;
  if (f.bits <= 8 && f.extraSize >= 4) {
    // The colour table after the header: B, G, R, unused per entry; FFmpeg wants opaque native-endian ARGB.
    size_t entries = std::min<size_t>(f.extraSize / 4, 256);
    if (f.colorsUsed) entries = std::min<size_t>(entries, f.colorsUsed);
    s.palette.assign(AVPALETTE_SIZE, 0);
    for (size_t i = 0; i < entries; ++i) {
      // An entry stored as B, G, R, x reads as x<<24|R<<16|G<<8|B, and forcing the top byte makes
      // it opaque. Entries past the table stay zero.
      uint32_t color = 0xFF000000u | read32(f.extra + i * 4);
      std::memcpy(s.palette.data() + i * 4, &color, 4);
    }
    s.sendPalette = true;
  }
  return true;
}

void AvVideoDecoder::end() { state_->end(); }

bool AvVideoDecoder::isStarted() const { return state_->codec != nullptr; }

int AvVideoDecoder::send(const uint8_t* data, size_t size, bool keyFrame, int64_t tag) {
  State& s = *state_;
  if (!s.codec) return kError;
  // After a drain FFmpeg takes no more packets until flushed, so the next packet restarts the
  // decoder.
  if (s.ended) restart();
  if (av_new_packet(s.packet, static_cast<int>(size)) < 0) return kMemory;
  if (size) std::memcpy(s.packet->data, data, size);
  if (keyFrame) s.packet->flags |= AV_PKT_FLAG_KEY;
  // The decoder hands each packet's time on to the picture coded in it, whatever order the pictures come out in.
  s.packet->pts = tag;
  s.packet->dts = AV_NOPTS_VALUE;
  // The palette goes with the first packet and again with every key frame, so a decoder flushed at
  // a key frame still has its colours.
  if (s.sendPalette || (keyFrame && !s.palette.empty())) {
    uint8_t* side = av_packet_new_side_data(s.packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
    if (side) std::memcpy(side, s.palette.data(), AVPALETTE_SIZE);
    s.sendPalette = false;
  }
  const int result = avcodec_send_packet(s.codec, s.packet);
  // The packet is released whether or not the send succeeded, so the next av_new_packet starts
  // from an empty packet.
  av_packet_unref(s.packet);
  if (result < 0) return result == AVERROR(ENOMEM) ? kMemory : kError;
  return kOk;
}

int AvVideoDecoder::receive(int64_t& tag) {
  State& s = *state_;
  if (!s.codec) return kError;
  av_frame_unref(s.frame);
  s.received = false;
  const int result = avcodec_receive_frame(s.codec, s.frame);
  // No picture is available yet, or the drain has ended; neither of these is an error.
  if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return kNoPicture;
  if (result < 0) return result == AVERROR(ENOMEM) ? kMemory : kError;
  s.received = true;
  // Falls back to FFmpeg's estimate when the packet's tag was lost.
  tag = s.frame->pts != AV_NOPTS_VALUE ? s.frame->pts : s.frame->best_effort_timestamp;
  if (tag < s.lastTag) s.reordered = true;
  s.lastTag = std::max(s.lastTag, tag);
  return kOk;
}

int AvVideoDecoder::convert(uint8_t* output, size_t outputSize) {
  State& s = *state_;
  if (!s.received) return kError;
  // The buffer must hold the full height at the padded stride chosen by begin.
  if (!output || outputSize < static_cast<size_t>(s.stride) * s.height) return kBadFormat;
  // A picture whose size differs from the stored format is refused, not scaled.
  const bool ok = s.frame->width == s.width && s.frame->height == s.height &&
                  s.converter.convert(s.frame, s.target, output, s.stride, s.bottomUp, s.matrix);
  return ok ? kOk : kBadFormat;
}

void AvVideoDecoder::endOfData() {
  State& s = *state_;
  if (!s.codec || s.ended) return;
  // Sending an empty packet asks the decoder to give out the pictures it still holds back; this is
  // done only once until the next send or restart.
  avcodec_send_packet(s.codec, nullptr);
  s.ended = true;
}

void AvVideoDecoder::restart() {
  State& s = *state_;
  if (!s.codec) return;
  avcodec_flush_buffers(s.codec);
  s.forget();
}

bool AvVideoDecoder::reorders() const {
  const State& s = *state_;
  // Reordering is reported either when it has been seen or when the decoder declares a delay for
  // B-frames.
  return s.reordered || (s.codec && s.codec->has_b_frames > 0);
}

void AvVideoDecoder::setYuvMatrix(YuvMatrix matrix) { state_->matrix = matrix; }

}  // namespace Platform
