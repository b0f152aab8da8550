#include "platform/av/AvSourceReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

#include "platform/av/AvDemuxerIndex.h"
#include "platform/av/AvError.h"
#include "platform/av/AvLog.h"
#include "platform/av/AvOggPages.h"
#include "platform/av/AvPacketIndex.h"
#include "platform/av/AvPictureConverter.h"
#include "platform/av/AvRounding.h"
#include "platform/av/AvSoundChain.h"
#include "system/Exception.h"

namespace Platform {
namespace {

constexpr AVRational kUnit100ns = {1, 10000000};

std::atomic<uint64_t> allPictures{0};

// Every picture a video decoder decodes takes a buffer: counted for the reader (its counter is the context's
// opaque value) and for the process. Called on the decoder's threads.
int countedBuffer(AVCodecContext* codec, AVFrame* frame, int flags) {
  static_cast<std::atomic<uint64_t>*>(codec->opaque)->fetch_add(1, std::memory_order_relaxed);
  allPictures.fetch_add(1, std::memory_order_relaxed);
  return avcodec_default_get_buffer2(codec, frame, flags);
}

int64_t to100ns(int64_t ts, AVRational base) { return av_rescale_q(ts, base, kUnit100ns); }

enum class PictureKind { kUnknown, kRgb, kYuv8, kOther };

PictureKind kindOf(int format) {
  if (format == AV_PIX_FMT_NONE) return PictureKind::kUnknown;
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
  if (!desc) return PictureKind::kUnknown;
  if (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) return PictureKind::kRgb;
  if (desc->nb_components >= 3 && !(desc->flags & AV_PIX_FMT_FLAG_HWACCEL) && desc->comp[0].depth == 8)
    return PictureKind::kYuv8;
  return PictureKind::kOther;
}

int32_t strideOf(AvSourceReader::Subtype subtype, uint32_t width) {
  if (subtype == AvSourceReader::Subtype::kYuy2) return static_cast<int32_t>((width + 1) / 2 * 4);
  return static_cast<int32_t>(width * 4);
}

// The longest a presentation may last (100 ns units, some 14,600 years): times a second past it and frame
// arithmetic on it stay within 64 bits.
constexpr int64_t kLongestDuration = int64_t{1} << 62;

// The longest a sound stream can last in a file of that many bytes (100 ns units): its bytes at the lowest bit
// rate its codec allows, the exact rate of fixed-size samples (PCM, ADPCM) or 8 kbit/s for MPEG sound. -1 for
// other codecs and for files of unknown size.
int64_t longestSound(const AVCodecParameters* p, int64_t fileBytes) {
  if (fileBytes <= 0 || p->codec_type != AVMEDIA_TYPE_AUDIO) return -1;
  int64_t bitsPerSecond = 0;
  const int bits = av_get_bits_per_sample(p->codec_id);
  if (bits > 0 && p->sample_rate > 0 && p->ch_layout.nb_channels > 0)
    bitsPerSecond = int64_t{bits} * p->ch_layout.nb_channels * p->sample_rate;
  else if (p->codec_id == AV_CODEC_ID_MP1 || p->codec_id == AV_CODEC_ID_MP2 || p->codec_id == AV_CODEC_ID_MP3)
    bitsPerSecond = 8000;
  if (bitsPerSecond <= 0) return -1;
  const __int128 longest = static_cast<__int128>(fileBytes) * 8 * 10000000 / bitsPerSecond;
  return static_cast<int64_t>(std::min<__int128>(longest, kLongestDuration));
}

// The most memory the demuxer's index of the packets it has read takes per stream (AVFormatContext::max_index_size).
constexpr unsigned kMostIndexBytes = 16u << 20;

// How long before the position a seek of the sound starts decoding at least (100 ns units): a second.
constexpr int64_t kSoundPreroll = 10000000;

// The sound's end is looked for from this long before the presentation's end (and a seek's pre-roll before that),
// by decoding at most kSoundEndMost of sound. Where the sound goes on more than kSoundEndPast past that end, its
// packets are read on to their end, and it is looked for before the last of them; where it is not met there either,
// the length is kept.
constexpr int64_t kSoundEndSearch = 10000000;
constexpr int64_t kSoundEndPast = 50000000;
constexpr int64_t kSoundEndMost = 600000000;

// How far apart two counts or times lie, taken in 128 bits (values from a file may lie at either end of 64 bits).
__int128 distance(int64_t a, int64_t b) { return a > b ? __int128(a) - b : __int128(b) - a; }

// frame x scale / rate seconds (a frame request's moment, 100 ns units), rounded to the nearest.
int64_t frameMoment(int64_t frame, uint32_t rate, uint32_t scale) {
  if (rate == 0) return 0;
  return static_cast<int64_t>(roundedQuotient(static_cast<__int128>(frame) * 10000000 * scale, rate));
}

// The number of samples that every frame of a sound codec is a whole number of: 1024 for AAC (or its stream's
// frame size), 1152 or 576 for MPEG sound, AC-3's and E-AC-3's blocks of 256, Opus's 2.5 ms; 0 for codecs whose
// frames have no such step (Vorbis, FLAC, PCM).
int64_t frameStep(const AVCodecParameters* p) {
  switch (p->codec_id) {
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
      return p->frame_size > 0 ? p->frame_size : 0;
    case AV_CODEC_ID_AC3:
    case AV_CODEC_ID_EAC3:
      return 256;
    case AV_CODEC_ID_OPUS:
      return p->sample_rate > 0 && p->sample_rate % 400 == 0 ? p->sample_rate / 400 : 0;
    default:
      return 0;
  }
}

// The WAVE speaker places of a layout's channels, one bit each in channel order: FFmpeg's native order uses the
// same bits for the first 18 places. 0 for another order, and for a layout with channels beyond those places.
uint32_t waveMask(const AVChannelLayout& layout) {
  constexpr uint64_t kPlaces = (uint64_t{1} << 18) - 1;
  if (layout.order != AV_CHANNEL_ORDER_NATIVE || layout.u.mask == 0 || (layout.u.mask & ~kPlaces) != 0) return 0;
  return static_cast<uint32_t>(layout.u.mask);
}

// Where a sound's samples lie: the index of a sample counted from the presentation's start at the sound's rate,
// as the tool counts them decoding from the start. Decoding from the start, the decoder leaves out skip samples at
// the start of the first packet (an encoder's delay, AAC's priming, Opus's pre-skip) and stamps the first sample
// it gives with startTicks; the first packet's first sample lies skip samples before that one. A frame decoded
// after a seek is not cut, and starts its stored time after the first packet's start. Matroska and WebM store
// milliseconds, coarser than a sample: there a frame starts a whole number of the codec's frame steps (frameStep)
// after the first packet, the number nearest to its stored time. The frames after it count on, as the tool counts
// them, while their stored times agree with the count within 10 ms (recorders that stamp their sound by a capture
// clock store times that wobble a few milliseconds around it); a frame stored further away (after a hole in the
// sound, or where times overlap) starts at its stored time, as the tool places it filling holes and trimming
// overlaps (placedAt).
struct SoundClock {
  bool known = false;
  int rate = 0;
  AVRational base{1, 1};
  int64_t firstTicks = 0;  // the first packet's stored start
  int64_t startTicks = 0;  // the stamp of the sound's first sample
  int64_t skip = 0;
  int64_t first = 0;  // the index of the first packet's first sample
  int64_t step = 0;   // the frame step when the clock is coarser than a sample; 0 where stored times are exact

  // The index of the first sample of a frame stamped with the ticks.
  int64_t indexOf(int64_t ticks) const {
    if (ticks == startTicks) return first + skip;
    using I = __int128;
    const I exact = I(rate) * (I(ticks) - firstTicks) * base.num;  // samples x base.den
    const I samples = step > 0 ? roundedQuotient(exact, I(step) * base.den) * step : roundedQuotient(exact, base.den);
    return static_cast<int64_t>(std::clamp<I>(first + samples, -kLongestDuration, kLongestDuration));
  }
  // The 100 ns time of a sample, the nearest (the sample's index comes back from it, rounded to the nearest).
  int64_t timeOf(int64_t index) const { return sampleTime(rate, index); }
  // The index of a frame stamped with the ticks, placed by its stored time alone, as the tool places a frame whose
  // time disagrees with its count (filling or trimming the sound before it): the nearest sample of its time,
  // counted on from the nearest sample of the sound's first one.
  int64_t storedIndexOf(int64_t ticks) const {
    using I = __int128;
    const auto nearest = [this](int64_t t) { return roundedQuotient(I(rate) * t * base.num, base.den); };
    const I index = first + skip + nearest(ticks) - nearest(startTicks);
    return static_cast<int64_t>(std::clamp<I>(index, -kLongestDuration, kLongestDuration));
  }
  // The samples of one tick of the stored times, rounded up: how far a stored time may lie from its sample.
  int64_t tickSamples() const {
    using I = __int128;
    return static_cast<int64_t>(std::max<I>((I(rate) * base.num + base.den - 1) / base.den, 1));
  }
  // The index of the first frame decoded after a positioning (stamped with the ticks). A coarse clock puts it on
  // its frame steps from the first packet where its stored time agrees with them within a tick; where it does not,
  // a hole before it put the sound off those steps, and its stored time places it.
  int64_t landingOf(int64_t ticks) const {
    const int64_t stepped = indexOf(ticks);
    if (step == 0) return stepped;
    const int64_t stored = storedIndexOf(ticks);
    return distance(stored, stepped) <= tickSamples() ? stepped : stored;
  }
  // The same for a frame placed at an index that the stored times of several frames tell (State::landSound).
  int64_t landingAt(int64_t stored) const {
    if (step == 0) return stored;
    const int64_t stepped = first + static_cast<int64_t>(roundedQuotient(__int128(stored) - first, step)) * step;
    return distance(stored, stepped) <= tickSamples() ? stepped : stored;
  }
  // How far a frame's stored time may lie from the count for the frame to count on: 10 ms, as the tool places sound
  // by its stored times, or a tick where the container's ticks are coarser.
  int64_t countsOnWithin() const { return std::max<int64_t>(tickSamples(), rate / 100); }
  // The index of a frame, stamped with the ticks, that follows a frame ending at the count. It counts on while its
  // stored time agrees with the count (countsOnWithin). Past that its stored time places it: after a hole in the
  // sound, with silence before it; stored before the count (times that overlap), over sound already given, so that
  // the part of it that lies there is left out as the tool leaves it out, and the sound after it keeps its time
  // whichever way it is reached.
  int64_t placedAt(int64_t count, int64_t ticks) const {
    const int64_t stored = storedIndexOf(ticks);
    return distance(stored, count) > countsOnWithin() ? stored : count;
  }
};

// Where a picture ends in its stream's clock, and where the presentation starts (in the clock of the stream that
// starts it), so that requests are compared with the stored ticks themselves.
struct PictureEnd {
  bool known = false;
  int64_t ticks = 0;
  AVRational base{1, 1};
  int64_t startValue = 0;
  AVRational startBase{1, 1};

  // The tick nearest to frame x scale / rate seconds after the start; false when the numbers would overflow.
  bool momentTicks(int64_t frame, uint32_t rate, uint32_t scale, int64_t& out) const {
    using I = __int128;
    constexpr I kLimit = I(1) << 62;
    if (rate == 0 || base.num <= 0 || base.den <= 0 || startBase.num <= 0 || startBase.den <= 0) return false;
    if (frame < 0 || startValue > (int64_t{1} << 40) || startValue < -(int64_t{1} << 40)) return false;
    // (frame x scale / rate + start) / base, over one denominator.
    const I numerator = (I(frame) * scale * startBase.den + I(startValue) * startBase.num * rate) * base.den;
    const I denominator = I(rate) * startBase.den * base.num;
    if (denominator <= 0) return false;
    I rounded = (2 * numerator + denominator) / (2 * denominator);
    if (2 * numerator + denominator < 0 && (2 * numerator + denominator) % (2 * denominator) != 0) --rounded;
    if (rounded > kLimit || rounded < -kLimit) return false;
    out = static_cast<int64_t>(rounded);
    return true;
  }
};

class PictureSample : public AvSourceReader::Sample {
 public:
  PictureSample(AVFrame* frame, std::shared_ptr<AvPictureConverter> converter, AvSourceReader::Subtype subtype,
                int64_t time, int64_t duration, const PictureEnd& end)
      : frame_(frame), converter_(std::move(converter)), subtype_(subtype), end_(end) {
    time_ = time;
    duration_ = duration;
    stride_ = strideOf(subtype, static_cast<uint32_t>(frame->width));
  }

  bool endsBy(int64_t frame, uint32_t rate, uint32_t scale) const override {
    int64_t moment = 0;
    if (!end_.known || !end_.momentTicks(frame, rate, scale, moment)) return Sample::endsBy(frame, rate, scale);
    return end_.ticks <= moment;
  }
  ~PictureSample() override {
    av_frame_free(&frame_);
    av_free(bytes_);
  }

  size_t totalLength() const override { return static_cast<size_t>(stride_) * static_cast<size_t>(frame_->height); }

  const uint8_t* data() override {
    if (bytes_ && bytesMatrix_ != matrix_) {  // converted by another matrix: again
      av_free(bytes_);
      bytes_ = nullptr;
    }
    if (bytes_ || failed_) return bytes_;
    bytes_ = static_cast<uint8_t*>(av_malloc(totalLength() + 64));
    bytesMatrix_ = matrix_;
    if (!bytes_ || !converter_->convert(frame_, target(), bytes_, stride_, false, matrix_)) {
      av_free(bytes_);
      bytes_ = nullptr;
      failed_ = true;
    }
    return bytes_;
  }

  bool planes420(Planes& out) const override {
    const auto format = static_cast<AVPixelFormat>(frame_->format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) return false;
    for (int i = 0; i < 3; ++i) {
      out.data[i] = frame_->data[i];
      out.pitch[i] = frame_->linesize[i];
      if (!out.data[i] || out.pitch[i] <= 0) return false;
    }
    out.width = frame_->width;
    out.height = frame_->height;
    out.fullRange = format == AV_PIX_FMT_YUVJ420P || frame_->color_range == AVCOL_RANGE_JPEG;
    return true;
  }

  bool copyTo(uint8_t* out, size_t size) override {
    if (bytes_ || size < totalLength()) {
      if (!data()) return false;
      std::memcpy(out, bytes_, std::min(size, totalLength()));
      return true;
    }
    return !failed_ && converter_->convert(frame_, target(), out, stride_, false, matrix_);
  }

 private:
  AVFrame* frame_;
  std::shared_ptr<AvPictureConverter> converter_;
  AVPixelFormat target() const {
    return subtype_ == AvSourceReader::Subtype::kYuy2 ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_BGRA;
  }

  AvSourceReader::Subtype subtype_;
  PictureEnd end_;
  int32_t stride_ = 0;
  uint8_t* bytes_ = nullptr;
  YuvMatrix bytesMatrix_ = YuvMatrix::kBt601;
  bool failed_ = false;
};

class SoundSample : public AvSourceReader::Sample {
 public:
  SoundSample(std::vector<uint8_t> bytes, int64_t time, int64_t duration) : bytes_(std::move(bytes)) {
    time_ = time;
    duration_ = duration;
  }
  size_t totalLength() const override { return bytes_.size(); }
  const uint8_t* data() override { return bytes_.data(); }
  bool copyTo(uint8_t* out, size_t size) override {
    std::memcpy(out, bytes_.data(), std::min(size, bytes_.size()));
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// How a video stream's packets show that decoding can start afresh at them: every picture shown from such a
// packet on comes out as when decoding had gone on to it, since none of them is decoded from a picture before it
// (leading pictures aside, decoded after it and shown before it). H.264: an IDR picture; HEVC: an intra random
// access point; codecs of intra pictures only: every picture. Other codecs: none is trusted.
enum class Entry { kNone, kH264, kHevc, kEveryPicture };

Entry entryOf(const AVCodecParameters* p) {
  if (p->codec_id == AV_CODEC_ID_H264) return Entry::kH264;
  if (p->codec_id == AV_CODEC_ID_HEVC) return Entry::kHevc;
  const AVCodecDescriptor* codec = avcodec_descriptor_get(p->codec_id);
  return codec && (codec->props & AV_CODEC_PROP_INTRA_ONLY) ? Entry::kEveryPicture : Entry::kNone;
}

// The size of the length field before each NAL unit of an H.264 or HEVC stream stored with lengths (the avcC or
// hvcC form of its extra data, as MP4 and Matroska store it); 0 for a stream of start codes.
int nalLengthSize(const AVCodecParameters* p) {
  const uint8_t* x = p->extradata;
  const int size = p->extradata_size;
  if (!x) return 0;
  if (p->codec_id == AV_CODEC_ID_H264) return size >= 5 && x[0] == 1 ? (x[4] & 3) + 1 : 0;
  return size >= 23 && (x[0] || x[1] || x[2] > 1) ? (x[21] & 3) + 1 : 0;
}

// The type of the packet's first picture-data NAL unit (H.264 types 1..5, HEVC 0..31), or -1 when it has none.
int firstSliceType(const AVPacket* packet, bool hevc, int lengthSize) {
  const uint8_t* data = packet->data;
  const size_t size = packet->size > 0 ? static_cast<size_t>(packet->size) : 0;
  const auto sliceType = [hevc](uint8_t header) {
    const int type = hevc ? (header >> 1) & 0x3F : header & 0x1F;
    return (hevc ? type < 32 : type >= 1 && type <= 5) ? type : -1;
  };
  if (lengthSize > 0) {
    for (size_t at = 0; at + lengthSize < size;) {
      size_t length = 0;
      for (int i = 0; i < lengthSize; ++i) length = length << 8 | data[at + i];
      at += lengthSize;
      if (length == 0 || length > size - at) return -1;
      const int type = sliceType(data[at]);
      if (type >= 0) return type;
      at += length;
    }
    return -1;
  }
  for (size_t at = 0; at + 3 < size; ++at) {
    if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1) continue;
    const int type = sliceType(data[at + 3]);
    if (type >= 0) return type;
    at += 2;
  }
  return -1;
}

// The bytes [begin, end) of a file read as a file of their own (a stream of an Ogg chain), by the reads and moves of
// the demuxer's own input.
struct FileWindow {
  static constexpr int kBufferBytes = 64 << 10;
  int fd = -1;
  int64_t begin = 0;
  int64_t size = 0;
  int64_t at = 0;

  ~FileWindow() {
    if (fd >= 0) ::close(fd);
  }
  static int read(void* opaque, uint8_t* buffer, int bytes) {
    auto* w = static_cast<FileWindow*>(opaque);
    const int64_t left = w->size - w->at;
    if (left <= 0 || bytes <= 0) return AVERROR_EOF;
    ssize_t got = 0;
    do {
      got = ::pread(w->fd, buffer, static_cast<size_t>(std::min<int64_t>(bytes, left)), w->begin + w->at);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return AVERROR(errno);
    if (got == 0) return AVERROR_EOF;
    w->at += got;
    return static_cast<int>(got);
  }
  static int64_t seek(void* opaque, int64_t offset, int whence) {
    auto* w = static_cast<FileWindow*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE:
        return w->size;
      case SEEK_SET:
        break;
      case SEEK_CUR:
        offset += w->at;
        break;
      case SEEK_END:
        offset += w->size;
        break;
      default:
        return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    w->at = offset;
    return offset;
  }
};

// Opens a file's container and finds its streams. The path names a file and nothing else: FFmpeg would read
// "http:", "concat:", "pipe:" and other prefixes as protocols, and playlists inside a file could name more of them.
// With input the container is read through that input instead (a part of the file), which opens nothing else either.
// On failure format is null.
int openContainer(AVFormatContext*& format, const std::string& path, AVIOContext* input) {
  format = avformat_alloc_context();
  if (!format) return AVERROR(ENOMEM);
  // Containers without an index of their own (MPEG sound, ADTS) are sought by the index the demuxer makes of the
  // packets it reads: within the bound it keeps an entry for every packet, so a jump anywhere lands on the packet
  // before it instead of up to a minute before it (past the bound it drops every other entry, the earliest read
  // first). An hour of MPEG sound takes some 3.6 MB.
  format->max_index_size = kMostIndexBytes;
  if (input) {
    format->pb = input;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = input ? std::string() : "file:" + path;
  int result = avformat_open_input(&format, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (result >= 0) result = avformat_find_stream_info(format, nullptr);
  if (result < 0) avformat_close_input(&format);
  return result;
}

struct Stream {
  int index = -1;
  bool video = false;
  AVStream* stream = nullptr;
  const AVCodec* decoder = nullptr;
  AVCodecContext* codec = nullptr;
  bool selected = false;
  AvSourceReader::MediaType type;
  std::deque<AVPacket*> packets;  // read for this stream while another one was asked for
  bool draining = false;
  int64_t nextTime = 0;
  // Video: the picture after the one last returned, decoded to learn where that one ends; or the error met
  // while decoding it, reported by the next read.
  AVFrame* held = nullptr;
  bool heldError = false;
  // A picture, or a frame of sound, was returned since the last positioning (or the open).
  bool returned = false;
  // Video: the decoder was given back (releaseVideoDecoder); how the next read resumes, and where.
  enum class Resume { kNone, kPicture, kPosition, kEnd };
  Resume resume = Resume::kNone;
  int64_t resumeTicks = 0;  // kPicture: the picture to return next (stream time base)
  int64_t resumePos = -1;   // kPicture: where its packet lies in the file; -1 where unknown
  int64_t resumeTime = 0;   // kPicture: its time; kPosition: the last position asked for
  bool resumeFromStart = false;  // kPosition: the reader had not been positioned since it opened
  uint32_t resumeFlags = 0;      // kEnd: the flags the next read gives
  // A resumed read decodes but does not return the pictures before the one that starts at skipBefore and whose
  // packet lies at skipPos (AV_NOPTS_VALUE: none; skipPos -1: the pictures that start before skipBefore), nor
  // leaves any picture undecoded meanwhile; skippedPast counts those it left from packets past skipPos.
  int64_t skipBefore = AV_NOPTS_VALUE;
  int64_t skipPos = -1;
  int skippedPast = 0;
  // Video: where decoding can start afresh (entryOf) and the NAL length size it is told by; whether the decoder
  // leaves pictures that no other picture is decoded from when told to (H.264: nal_ref_idc 0).
  Entry entry = Entry::kNone;
  int nalLength = 0;
  bool dropsUnreferenced = false;
  // Video: the tick of the moment whose picture the reads are for (aimVideoAt), AV_NOPTS_VALUE for none; the
  // latest start at or before it among the packets read; the latest start among the packets given to the decoder
  // since it last started afresh.
  int64_t aim = AV_NOPTS_VALUE;
  int64_t aimSeen = AV_NOPTS_VALUE;
  int64_t sentLatest = AV_NOPTS_VALUE;
  // Video: the start of the picture where decoding last started afresh (approachAim) until the next seek; the
  // pictures decoded after it but shown before it (leading pictures, which need pictures before it) are left.
  int64_t freshFrom = AV_NOPTS_VALUE;
  // A file without an index: where the reads stand among the stream's packets as reading the file in order gives
  // them (PacketIndex).
  IndexCursor indexed;
  std::shared_ptr<AvPictureConverter> pictures;
  SwrContext* swr = nullptr;
  int swrFormat = -1;
  int swrRate = 0;
  int swrChannels = 0;
  // Sound: the index of the next sample once a frame was returned since the last positioning (AV_NOPTS_VALUE
  // before); the frames after the first count on from it.
  int64_t nextSample = AV_NOPTS_VALUE;
  // Sound: positioned away from the first packet; the packet decoded first is not to be cut (a new decoder cuts
  // the first packet it is given by what comes before the sound's first sample).
  bool uncut = false;
  // Sound: the frames decoded after the first one since a positioning, to place that one (State::landSound); they
  // are returned next.
  std::deque<AVFrame*> ahead;
  // Sound of a file without an index: the starts of the packets that begin another recording (the first after a
  // jump of the file's time stamps; PacketIndex::soundJoins). Such a frame starts at its time, as the first after a
  // positioning.
  std::shared_ptr<const std::vector<int64_t>> joins;
  bool joinsAt(int64_t ticks) const { return joins && std::binary_search(joins->begin(), joins->end(), ticks); }

  // The bytes of the packets read and not yet given to the decoder.
  size_t queuedBytes() const {
    size_t bytes = 0;
    for (const AVPacket* p : packets) bytes += static_cast<size_t>(std::max(p->size, 0));
    return bytes;
  }
  void clearPackets() {
    for (AVPacket* p : packets) av_packet_free(&p);
    packets.clear();
    for (AVFrame* f : ahead) av_frame_free(&f);
    ahead.clear();
    av_frame_free(&held);
    heldError = false;
    aimSeen = AV_NOPTS_VALUE;
  }

  // A packet read for this stream: a start at or before the aimed moment is remembered.
  void noteRead(const AVPacket* p) {
    if (aim == AV_NOPTS_VALUE || p->pts == AV_NOPTS_VALUE || p->pts > aim) return;
    if (aimSeen == AV_NOPTS_VALUE || p->pts > aimSeen) aimSeen = p->pts;
  }
  // The reads are aimed, and the decoder's pictures carry their packets' starts (it found none out of order, else
  // it would give other times and the packets' starts would not tell which picture is on screen).
  bool aiming() const { return aim != AV_NOPTS_VALUE && codec && codec->pts_correction_num_faulty_pts == 0; }
  // Whether the picture of the packet cannot be on screen at the aimed moment: one read starts later than it, but
  // not after the moment.
  bool passedOver(const AVPacket* p) const {
    return aiming() && p->pts != AV_NOPTS_VALUE && aimSeen != AV_NOPTS_VALUE && p->pts < aimSeen;
  }
  // Where a decoded frame starts (its stream's clock). A stream read by its index has every packet's start from
  // there, exact, also where the starts step back (recordings joined with a small step back, or a jump found on the
  // other stream while this one was in the middle of a group of pictures): the decoder's guess would take the
  // decoding times instead as soon as it meets starts out of order, and once it did, after any later positioning.
  int64_t startOf(const AVFrame* frame) const {
    return indexed && frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
  }
  // Whether a resumed read leaves the decoded picture (skipBefore, skipPos). Where times step back (recordings
  // joined with a small step back, a group of pictures cut in two by a jump) a picture before the one to return
  // may start later, or at the same tick, and come from a later packet (a B picture): the picture is known by its
  // start and its packet's place. Should it not come, the skipping ends well past the depth any decoder reorders.
  bool skipsResumed(const AVFrame* frame) {
    constexpr int kMostPast = 64;
    const int64_t ticks = startOf(frame);
    if (skipBefore == AV_NOPTS_VALUE || ticks == AV_NOPTS_VALUE) return false;
    if (skipPos < 0 || frame->pkt_pos < 0) return ticks < skipBefore;
    if (frame->pkt_pos == skipPos && ticks == skipBefore) return false;
    return frame->pkt_pos <= skipPos || ++skippedPast < kMostPast;
  }
  bool isEntry(const AVPacket* p) const {
    if (!(p->flags & AV_PKT_FLAG_KEY) || entry == Entry::kNone) return false;
    if (entry == Entry::kEveryPicture) return true;
    const int type = firstSliceType(p, entry == Entry::kHevc, nalLength);
    return entry == Entry::kHevc ? type >= 16 && type <= 23 : type == 5;
  }
  void release() {
    clearPackets();
    avcodec_free_context(&codec);
    swr_free(&swr);
    pictures.reset();
  }
};

}  // namespace

struct AvSourceReader::State {
  AVFormatContext* format = nullptr;
  // A part of a file opened as a file of its own (openRange): its bytes, and the demuxer's input reading them.
  std::unique_ptr<FileWindow> window;
  AVIOContext* windowInput = nullptr;
  // An Ogg file of sound streams one after another, read as one sound instead.
  std::unique_ptr<AvSoundChain> chain;
  bool videoProcessing = false;
  int64_t duration = 0;
  int64_t startOffset = 0;  // presentation start in 100 ns units of the file's own clock
  // The same start exactly: a stream's start time in its time base (or the container's in microseconds).
  int64_t startValue = 0;
  AVRational startBase{1, AV_TIME_BASE};
  // AVI: every chunk is one slot of the stream's rate, shown for that slot only. A slot the writer left empty
  // (a dropped frame) has no packet, and its time belongs to the next picture, not to the one before.
  bool slotPictures = false;
  Stream video;
  Stream audio;
  SoundClock sound;
  // A Vorbis stream in Ogg whose sound fits in one page (a sound effect of a second or two, a short link of a chain,
  // the sound of a short movie): the demuxer cannot time it from that page. At the open it stores the first packet
  // at 0, where it begins the packet's own length before 0 (the decoder gives nothing for it, and the next packet's
  // first sample is the sound's first), after a seek later still, and it cuts the end by its own times. Its packets
  // are timed here instead, counted from the first (every move of the sound goes there: it is one page), and its
  // end cut where the page's granule position says.
  struct OnePageSound {
    int64_t length = -1;            // the page's granule position; -1: the demuxer's times are kept
    int64_t firstPos = -1;          // where the first packet lies
    int64_t next = AV_NOPTS_VALUE;  // the start of the packet read next; none: the first packet comes next

    bool on() const { return length >= 0; }
  };
  OnePageSound onePage;
  bool soundEndFound = false;  // the sound's end was looked for (findSoundEnd)
  // A file read through for its length (DemuxerIndex): where its pictures end (100 ns; -1 for other files), which
  // with the sound's own end, once known, makes its length.
  int64_t picturesEnd = -1;
  bool endOfData = false;
  int readError = 0;
  AVPacket* packet = nullptr;
  // The last position asked for (100 ns); none since the open while positioned is false.
  int64_t position = 0;
  bool positioned = false;
  std::atomic<uint64_t> decodedPictures{0};
  // The last move to an indexed packet: the reference stream, its packet, and how often it went further back.
  struct Landing {
    Stream* reference = nullptr;
    size_t from = 0;
    size_t retreats = 0;
  };
  Landing landing;

  Stream* streamOf(int id) {
    if (id == kFirstVideoStream) return video.index >= 0 ? &video : nullptr;
    if (id == kFirstAudioStream) return audio.index >= 0 ? &audio : nullptr;
    return nullptr;
  }

  void closeAll() {
    video.release();
    audio.release();
    video = Stream{};
    audio = Stream{};
    sound = SoundClock{};
    onePage = OnePageSound{};
    soundEndFound = false;
    picturesEnd = -1;
    avformat_close_input(&format);
    if (windowInput) av_freep(&windowInput->buffer);
    avio_context_free(&windowInput);
    window.reset();
    chain.reset();
    av_packet_free(&packet);
    endOfData = false;
    readError = 0;
  }

  bool accepts(const Stream& s, Subtype subtype) const {
    if (!s.decoder) return false;
    if (!s.video) return subtype == Subtype::kFloat || subtype == Subtype::kPcm;
    if (subtype != Subtype::kRgb32 && subtype != Subtype::kYuy2) return false;
    if (videoProcessing) return true;
    PictureKind kind = kindOf(s.stream->codecpar->format);
    if (kind == PictureKind::kUnknown) kind = PictureKind::kYuv8;
    return (kind == PictureKind::kRgb && subtype == Subtype::kRgb32) ||
           (kind == PictureKind::kYuv8 && subtype == Subtype::kYuy2);
  }

  int openDecoder(Stream& s) {
    if (s.codec) return 0;
    s.codec = avcodec_alloc_context3(s.decoder);
    if (!s.codec) return AVERROR(ENOMEM);
    int result = avcodec_parameters_to_context(s.codec, s.stream->codecpar);
    if (result < 0) return result;
    s.codec->pkt_timebase = s.stream->time_base;
    if (s.video) {
      s.codec->thread_count = static_cast<int>(videoThreads());
      s.codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
      s.codec->opaque = &decodedPictures;
      s.codec->get_buffer2 = countedBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
      // The counting is safe on any thread; from version 60 on every such function must be.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      s.codec->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
    }
    return avcodec_open2(s.codec, s.decoder, nullptr);
  }

  // After a seek, the sound's first packet but one: a count of no samples to leave out goes with it, which the
  // decoder takes instead of its own (a new decoder would cut it by Opus's pre-skip, meant for the first packet).
  void keepWhole(Stream& a) {
    a.uncut = false;
    if (a.packets.empty() && !readPacket(a)) return;
    AVPacket* packet = a.packets.front();
    if (packet->pts == sound.firstTicks || av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, nullptr)) return;
    // Samples left out at the start (4 bytes) and at the end (4 bytes), and the reasons (a byte each).
    if (uint8_t* none = av_packet_new_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, 10)) std::memset(none, 0, 10);
  }

  // An open decoder is opened again, as new.
  void renewDecoder(Stream& s) {
    if (!s.codec) return;
    avcodec_free_context(&s.codec);
    if (openDecoder(s) < 0) avcodec_free_context(&s.codec);
  }

  void fillVideoType(Stream& s, Subtype subtype, int width, int height) {
    AVRational rate = av_guess_frame_rate(format, s.stream, nullptr);
    if (rate.num <= 0 || rate.den <= 0) rate = {25, 1};
    s.type = MediaType{};
    s.type.subtype = subtype;
    s.type.width = static_cast<uint32_t>(width);
    s.type.height = static_cast<uint32_t>(height);
    s.type.frameRateNumerator = static_cast<uint32_t>(rate.num);
    s.type.frameRateDenominator = static_cast<uint32_t>(rate.den);
    s.type.defaultStride = strideOf(subtype, s.type.width);
  }

  void fillAudioType(Stream& s, Subtype subtype, const AVChannelLayout& layout, int rate) {
    s.type = MediaType{};
    s.type.subtype = subtype;
    s.type.channels = static_cast<uint32_t>(layout.nb_channels);
    s.type.channelMask = waveMask(layout);
    s.type.samplesPerSecond = static_cast<uint32_t>(rate);
    s.type.bitsPerSample = subtype == Subtype::kFloat ? 32 : 16;
  }

  int64_t timeOf(const Stream& s, int64_t ts) const { return to100ns(ts, s.stream->time_base) - startOffset; }

  // The clock of a stream's pictures, their end not yet known.
  PictureEnd clockOf(const Stream& s) const {
    PictureEnd clock;
    clock.base = s.stream->time_base;
    clock.startValue = startValue;
    clock.startBase = startBase;
    return clock;
  }

  // Reads packets from the file until one of s is at the end of its queue (those of the other stream go to its
  // queue). False at the end of the data.
  bool readPacket(Stream& s) {
    while (!endOfData) {
      int result = av_read_frame(format, packet);
      if (result < 0) {
        endOfData = true;
        if (result != AVERROR_EOF) readError = result;
        return false;
      }
      Stream* owner = packet->stream_index == video.index   ? &video
                      : packet->stream_index == audio.index ? &audio
                                                            : nullptr;
      if (!owner || !owner->selected) {
        av_packet_unref(packet);
        continue;
      }
      AVPacket* copy = av_packet_alloc();
      if (!copy) {
        av_packet_unref(packet);
        readError = AVERROR(ENOMEM);
        endOfData = true;
        return false;
      }
      av_packet_move_ref(copy, packet);
      if (owner == &audio && onePage.on()) timeOnePage(copy);
      const IndexCursor::Placed placed = owner->indexed ? owner->indexed.place(copy) : IndexCursor::Placed::kDeliver;
      if (placed != IndexCursor::Placed::kDeliver) {
        av_packet_free(&copy);
        if (placed == IndexCursor::Placed::kMissed) {
          const int moved = landFurtherBack();
          if (moved < 0) {
            readError = moved;
            endOfData = true;
            return false;
          }
        }
        continue;
      }
      owner->packets.push_back(copy);
      owner->noteRead(copy);
      if (owner == &s) return true;
    }
    return false;
  }

  // Times a packet of a sound on one page (onePage) by the lengths of the packets before it, and cuts its end where
  // the sound ends. Where the first packet read after the open or a move is not the sound's first, the demuxer's
  // times are kept from there.
  void timeOnePage(AVPacket* p) {
    OnePageSound& o = onePage;
    size_t size = 0;
    uint8_t* skip = av_packet_get_side_data(p, AV_PKT_DATA_SKIP_SAMPLES, &size);
    // Samples left out at the start (4 bytes), then at the end (4 bytes); the packet's length before its end is cut.
    const int64_t cut = skip && size >= 8 ? AV_RL32(skip + 4) : 0;
    const int64_t length = std::max<int64_t>(p->duration, 0) + cut;
    if (o.next == AV_NOPTS_VALUE) {
      if (o.firstPos < 0) o.firstPos = p->pos;
      if (p->pos < 0 || p->pos != o.firstPos || length <= 0) {
        o.length = -1;
        return;
      }
      o.next = -length;
    }
    p->pts = p->dts = o.next;
    o.next += length;
    if (cut > 0) {
      const int64_t over = std::clamp<int64_t>(o.next - o.length, 0, length);
      AV_WL32(skip + 4, static_cast<uint32_t>(over));
      p->duration = length - over;
    }
  }

  // Takes the next packet of s from its queue or from the file. False at the end of the data.
  bool nextPacket(Stream& s, AVPacket*& out) {
    if (s.packets.empty() && !readPacket(s)) return false;
    out = s.packets.front();
    s.packets.pop_front();
    return true;
  }

  // The most read ahead for an aimed read, in packet bytes.
  static constexpr size_t kAheadBytes = size_t{32} << 20;

  // Before an aimed read: reads the packets up to the aimed moment, and when one of them at or before the moment is
  // an entry (Stream::isEntry) behind which everything queued and given to the decoder starts earlier, the decoding
  // starts afresh at it, as after a seek to it: what comes before it is shown before it, so before the aimed
  // picture, and is neither decoded nor returned. The pictures from the entry on are those decoding on would give.
  // Only a reader of pictures alone reads ahead: the sound's packets would pile up meanwhile.
  void approachAim(Stream& v) {
    if (!v.aiming() || v.entry == Entry::kNone || (audio.index >= 0 && audio.selected)) return;
    size_t bytes = v.queuedBytes();
    // The latest entry at or before the moment among the queued packets.
    size_t at = v.packets.size();
    for (size_t i = v.packets.size(); i-- > 0;) {
      const AVPacket* p = v.packets[i];
      if (p->pts != AV_NOPTS_VALUE && p->pts <= v.aim && v.isEntry(p)) {
        at = i;
        break;
      }
    }
    for (;;) {
      if (at > 0 && at < v.packets.size() && startAfresh(v, at)) bytes = v.queuedBytes();
      // Packets decoded after the moment start after it too: no entry before the moment lies beyond them.
      const AVPacket* last = v.packets.empty() ? nullptr : v.packets.back();
      const int64_t decoded = last ? (last->dts != AV_NOPTS_VALUE ? last->dts : last->pts) : AV_NOPTS_VALUE;
      if ((decoded != AV_NOPTS_VALUE && decoded > v.aim) || bytes >= kAheadBytes || !readPacket(v)) return;
      const AVPacket* read = v.packets.back();
      bytes += static_cast<size_t>(std::max(read->size, 0));
      at = read->pts != AV_NOPTS_VALUE && read->pts <= v.aim && v.isEntry(read) ? v.packets.size() - 1
                                                                                 : v.packets.size();
    }
  }

  // Drops the packets queued before the entry at that place and what the decoder holds, when all of them start
  // before it (as in any well-formed stream); false, changing nothing, otherwise.
  bool startAfresh(Stream& v, size_t at) {
    const int64_t start = v.packets[at]->pts;
    if (v.heldError || (v.sentLatest != AV_NOPTS_VALUE && v.sentLatest >= start)) return false;
    for (size_t i = 0; i < at; ++i) {
      if (v.packets[i]->pts == AV_NOPTS_VALUE || v.packets[i]->pts >= start) return false;
    }
    for (size_t i = 0; i < at; ++i) av_packet_free(&v.packets[i]);
    v.packets.erase(v.packets.begin(), v.packets.begin() + static_cast<std::ptrdiff_t>(at));
    av_frame_free(&v.held);
    v.sentLatest = AV_NOPTS_VALUE;
    v.freshFrom = start;
    // A resumed read whose picture comes before the entry has nothing left to leave.
    if (v.skipBefore != AV_NOPTS_VALUE && start >= v.skipBefore) v.skipBefore = AV_NOPTS_VALUE;
    // The decoder goes on unflushed: a flush would throw away its tables and pools, and everything it still holds
    // starts before the entry, so comes out before it and is left (decodeNext). Only a drained one must start anew.
    if (v.draining) avcodec_flush_buffers(v.codec);
    v.draining = false;
    return true;
  }

  enum class Next { kFrame, kEnd, kError };

  // Decodes the next frame of s into frame, feeding the decoder packets as it asks for them.
  Next decodeNext(Stream& s, AVFrame* frame) {
    for (;;) {
      int result = avcodec_receive_frame(s.codec, frame);
      // A picture from before the entry where the decoding started afresh (startAfresh) is not returned.
      if (result == 0 && s.freshFrom != AV_NOPTS_VALUE) {
        const int64_t start = s.startOf(frame);
        if (start != AV_NOPTS_VALUE && start < s.freshFrom) {
          av_frame_unref(frame);
          continue;
        }
      }
      if (result == 0) return Next::kFrame;
      if (result == AVERROR_EOF) return readError ? Next::kError : Next::kEnd;
      // A picture the decoder could not rebuild is skipped, as players skip it.
      if (result != AVERROR(EAGAIN) && result != AVERROR_INVALIDDATA) return Next::kError;
      if (s.draining) {
        // A decoder that answers EAGAIN while drained has nothing more.
        if (result == AVERROR(EAGAIN)) return readError ? Next::kError : Next::kEnd;
        continue;
      }
      AVPacket* packet = nullptr;
      if (!nextPacket(s, packet)) {
        s.draining = true;
        avcodec_send_packet(s.codec, nullptr);
        continue;
      }
      // A packet of sound of no bytes (Ogg Vorbis may hold one) carries nothing; a decoder given it would end the
      // stream with an error.
      if ((s.freshFrom != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE && packet->pts < s.freshFrom) ||
          (!s.video && packet->size == 0)) {
        av_packet_free(&packet);
        continue;
      }
      // A picture that cannot be on screen at the aimed moment and that no other picture is decoded from is left.
      if (s.dropsUnreferenced) {
        s.codec->skip_frame =
            s.passedOver(packet) && s.skipBefore == AV_NOPTS_VALUE ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
      }
      if (packet->pts != AV_NOPTS_VALUE && (s.sentLatest == AV_NOPTS_VALUE || packet->pts > s.sentLatest))
        s.sentLatest = packet->pts;
      result = avcodec_send_packet(s.codec, packet);
      av_packet_free(&packet);
      if (result < 0 && result != AVERROR_INVALIDDATA && result != AVERROR(EAGAIN)) return Next::kError;
    }
  }

  // Moves the file to the key frame of the reference stream at or before ts (its time base); with fromStart, a
  // demuxer that cannot seek by time starts again at the first byte. Every stream starts afresh at time.
  int seekTo(Stream& reference, int64_t ts, bool fromStart, int64_t time) {
    int result = avformat_seek_file(format, reference.index, INT64_MIN, ts, ts, 0);
    if (result < 0) result = av_seek_frame(format, reference.index, ts, AVSEEK_FLAG_BACKWARD);
    if (result < 0 && fromStart)
      result = avformat_seek_file(format, -1, INT64_MIN, INT64_MIN, INT64_MIN, AVSEEK_FLAG_BYTE);
    if (result < 0) return result;
    restart(time);
    return 0;
  }

  // Every stream starts afresh at time after a move in the file.
  void restart(int64_t time) {
    onePage.next = AV_NOPTS_VALUE;
    for (Stream* st : {&video, &audio}) {
      st->clearPackets();
      st->draining = false;
      st->returned = false;
      st->skipBefore = AV_NOPTS_VALUE;
      st->nextTime = time;
      st->nextSample = AV_NOPTS_VALUE;
      st->sentLatest = AV_NOPTS_VALUE;
      st->freshFrom = AV_NOPTS_VALUE;
      if (st->codec) avcodec_flush_buffers(st->codec);
      if (st->swr) swr_free(&st->swr);
    }
    endOfData = false;
    readError = 0;
  }

  // Moves the reference stream to ts (its time base) as seekTo does, or in a file whose packets were indexed to the
  // packet decoding starts with: a picture, the last key frame shown at or before ts (the first one when none is);
  // a sound, the last packet that starts at or before ts. Where the time stamps step back (recordings joined with a
  // step too small to be a jump), a packet before it in the file may still last past ts, and reading in order would
  // give that one at ts: such a landing is not taken, the one before it is. For video the landing is checked
  // (startAtOrBefore).
  int moveTo(Stream& reference, int64_t ts, bool fromStart, int64_t time) {
    if (!reference.indexed) {
      const int result = seekTo(reference, ts, fromStart, time);
      if (result >= 0 && reference.video) startAtOrBefore(reference, ts, time);
      return result;
    }
    const std::vector<IndexedPacket>& packets = reference.indexed.packets();
    // A picture without a start of its own is shown at the latest when the pictures it waits for are decoded.
    const size_t waits = static_cast<size_t>(std::max(1, reference.stream->codecpar->video_delay));
    const auto shown = [&](size_t i) {
      if (packets[i].pts != AV_NOPTS_VALUE) return packets[i].pts;
      return packets[std::min(i + waits, packets.size() - 1)].dts;
    };
    size_t from = 0;
    bool keyFound = false;
    int64_t lastEnd = INT64_MIN;  // the latest end of the packets before the one looked at
    for (size_t i = 0; i < packets.size(); ++i) {
      if (!reference.video || packets[i].key) {
        const int64_t start = reference.video ? shown(i) : packets[i].pts;
        if (!keyFound || (start != AV_NOPTS_VALUE && start <= ts && lastEnd <= ts)) from = i;
        keyFound = true;
      }
      if (packets[i].start() != AV_NOPTS_VALUE) lastEnd = std::max(lastEnd, packets[i].start() + packets[i].duration);
    }
    return seekIndexed(&reference, from, time);
  }

  // Moves the file to where the indexed packet `from` of the reference stream starts (none: to the first byte), and
  // each indexed stream to the first of its packets from there on; the reference stream hands on packets from
  // `from`, the others from their first.
  int seekIndexed(Stream* reference, size_t from, int64_t time) {
    const int64_t pos = reference && from > 0 ? reference->indexed.packets()[from].pos : 0;
    const int result = av_seek_frame(format, -1, pos, AVSEEK_FLAG_BYTE);
    if (result < 0) return result;
    restart(time);
    landing = Landing{reference, from, 0};
    for (Stream* st : {&video, &audio}) {
      if (st->indexed) st->indexed.moveTo(pos, st == reference ? from : 0, st == reference && pos > 0);
    }
    return 0;
  }

  // After a move by byte position the demuxer's parser starts in the middle of the data: until it meets the start
  // of a packet it may join the tail of the packet before the place to the packet there (an MPEG-2 picture whose
  // container packet begins with the end of the picture before it, an MPEG sound frame it has not found the frame
  // start of), so that the landing's packet is not found and one past it is (IndexCursor::Placed::kMissed). The
  // move then goes further back, by so many of the reference stream's packets, so that the parser has found its
  // feet before the landing; in the end to the file's start.
  static constexpr size_t kRetreats[] = {2, 8, 32, 128};
  int landFurtherBack() {
    Stream& reference = *landing.reference;
    const size_t back = landing.retreats < std::size(kRetreats) ? kRetreats[landing.retreats] : SIZE_MAX;
    ++landing.retreats;
    const bool exact = back < landing.from;
    const int64_t pos = exact ? reference.indexed.packets()[landing.from - back].pos : 0;
    const int result = av_seek_frame(format, -1, pos, AVSEEK_FLAG_BYTE);
    if (result < 0) return result;
    // The reference stream has handed nothing on since the landing; what the other one has is kept.
    reference.clearPackets();
    for (Stream* st : {&video, &audio}) {
      if (st->indexed) st->indexed.moveBackTo(pos, st == &reference && exact);
    }
    endOfData = false;
    readError = 0;
    return 0;
  }

  // Decoding after a seek must start with a picture shown at or before ts. With B-frames a key frame is decoded
  // before it is shown, and a demuxer that searches its index by decoding time lands on the key frame decoded
  // before ts though shown after it: every picture from there starts too late. Such a landing seeks again, just
  // before that key frame, until the first packet is shown in time or the landing no longer moves (the stream's
  // first key frame). The first packet is looked at and kept for the decoder.
  void startAtOrBefore(Stream& reference, int64_t ts, int64_t time) {
    int64_t landedAt = INT64_MAX;
    for (int attempt = 0; attempt < 8; ++attempt) {
      AVPacket* first = nullptr;
      if (!nextPacket(reference, first)) return;
      const int64_t shown = first->pts;
      const int64_t decoded = first->dts != AV_NOPTS_VALUE ? first->dts : first->pts;
      reference.packets.push_front(first);
      if (shown == AV_NOPTS_VALUE || shown <= ts || decoded >= landedAt) return;
      landedAt = decoded;
      const int64_t earlier = std::min(shown, decoded) - 1;
      if (seekTo(reference, earlier, false, time) < 0) {
        // The way back is refused: decode from the start instead, or at worst from the first landing.
        if (seekTo(reference, INT64_MIN, true, time) < 0) seekTo(reference, ts, false, time);
        return;
      }
    }
  }

  // MPEG program and transport streams hold no index (AvPacketIndex.h): their packets are read once at the open
  // and kept for the session, and moves go to the place of a known key frame (moveTo). False when the file is of
  // another kind or could not be read to its end; the reader then works as for any other file. Either way it
  // stands at the start.
  bool usePacketIndex(const std::string& path) {
    const char* name = format->iformat->name;
    if ((std::strcmp(name, "mpeg") != 0 && std::strcmp(name, "mpegts") != 0) || !format->pb ||
        !(format->pb->seekable & AVIO_SEEKABLE_NORMAL))
      return false;
    // Other streams are not read at all.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      if (static_cast<int>(i) != video.index && static_cast<int>(i) != audio.index)
        format->streams[i]->discard = AVDISCARD_ALL;
    }
    const std::shared_ptr<const PacketIndex> index = PacketIndexStore::get(path, [this] {
      return PacketIndex::build(format, packet, video.index, audio.index, startValue, startBase.num, startBase.den);
    });
    if (index) {
      const auto cursor = [&index](const std::vector<IndexedPacket>& packets) {
        return packets.empty() ? IndexCursor()
                               : IndexCursor(std::shared_ptr<const std::vector<IndexedPacket>>(index, &packets));
      };
      video.indexed = cursor(index->video);
      audio.indexed = cursor(index->audio);
      audio.joins = std::shared_ptr<const std::vector<int64_t>>(index, &index->soundJoins);
      duration = std::min(index->end, kLongestDuration);
      if (seekIndexed(nullptr, 0, 0) >= 0) return true;
      video.indexed.reset();
      audio.indexed.reset();
      audio.joins.reset();
    }
    if (av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) >= 0) restart(0);
    return false;
  }

  // A file whose container stores no length is read through once (DemuxerIndex.h), kept for the session, and its
  // demuxer given the index that reading made. Where each of its streams' packets end; null for a file of another
  // kind, or where the reading failed (the reader then works as for any other file).
  std::shared_ptr<const DemuxerIndex> useDemuxerIndex(const std::string& path) {
    if (!DemuxerIndex::wanted(format)) return nullptr;
    // Read by a demuxer of its own, opened as this one was: this one stays where a new open leaves it.
    const std::shared_ptr<const DemuxerIndex> index = DemuxerIndexStore::get(path, [&path] {
      std::shared_ptr<const DemuxerIndex> read;
      AVFormatContext* other = nullptr;
      AVPacket* packet = av_packet_alloc();
      if (packet && openContainer(other, path, nullptr) >= 0) read = DemuxerIndex::read(other, packet);
      av_packet_free(&packet);
      avformat_close_input(&other);
      return read;
    });
    if (!index || index->streams.size() != format->nb_streams) return nullptr;
    index->giveTo(format);
    return index;
  }

  // Reads the sound's packets on from where the reader stands to the end of the data, without decoding them; the
  // latest end among them (100 ns from the presentation's start), or INT64_MIN where none has a time.
  int64_t soundPacketsEnd() {
    int64_t end = DemuxerIndex::kNoTime;  // in the stream's clock
    while (readPacket(audio)) {
      AVPacket* p = audio.packets.back();
      audio.packets.pop_back();
      DemuxerIndex::extendEnd(end, p, 0);
      av_packet_free(&p);
    }
    return end == DemuxerIndex::kNoTime ? INT64_MIN : timeOf(audio, end);
  }

  // The length of a Vorbis sound in Ogg on one page (onePage); -1 for any other sound.
  int64_t onePageLength(const std::string& path) const {
    if (audio.index < 0 || std::strcmp(format->iformat->name, "ogg") != 0) return -1;
    const AVCodecParameters* p = audio.stream->codecpar;
    const AVRational base = audio.stream->time_base;
    if (p->codec_id != AV_CODEC_ID_VORBIS || p->sample_rate <= 0 || base.num != 1 || base.den != p->sample_rate)
      return -1;
    if (window) {
      OggPageReader pages(window->fd, window->begin, window->begin + window->size);
      return vorbisSoundOnOnePage(pages);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    OggPageReader pages(fd, 0, std::max<off_t>(size, 0));
    const int64_t length = vorbisSoundOnOnePage(pages);
    ::close(fd);
    return length;
  }

  // Sets up the sound's clock (SoundClock) from its first packet, read ahead for it and kept for the reads (on the
  // way at most kAheadBytes of the pictures' packets are read and queued). What the decoder leaves out before the
  // sound's first sample is the count the demuxer gives the packet (an MP3's encoder delay, the priming an MP4
  // edit leaves out) or else the decoder's own count (Opus's pre-skip in Matroska). The index of the first
  // sample waits for the presentation's start (placeSound).
  void findSoundStart() {
    Stream& a = audio;
    if (a.index < 0 || !a.decoder) return;
    const AVCodecParameters* p = a.stream->codecpar;
    const AVRational base = a.stream->time_base;
    if (p->sample_rate <= 0 || base.num <= 0 || base.den <= 0) return;
    Stream& reading = video.index >= 0 && video.selected ? video : a;
    size_t pictureBytes = video.queuedBytes();
    while (a.packets.empty() && pictureBytes < kAheadBytes) {
      const size_t queued = video.packets.size();
      if (!readPacket(reading)) break;
      // A read queues one picture's packet at most.
      if (video.packets.size() > queued) pictureBytes += static_cast<size_t>(std::max(video.packets.back()->size, 0));
    }
    if (a.packets.empty()) return;
    const AVPacket* first = a.packets.front();
    constexpr int64_t kFar = int64_t{1} << 40;
    if (first->pts == AV_NOPTS_VALUE || first->pts > kFar || first->pts < -kFar) return;
    int64_t skip = 0;
    size_t size = 0;
    const uint8_t* side = av_packet_get_side_data(first, AV_PKT_DATA_SKIP_SAMPLES, &size);
    if (side && size >= 4) {
      skip = AV_RL32(side);
    } else {
      AVCodecContext* decoder = avcodec_alloc_context3(a.decoder);
      if (decoder && avcodec_parameters_to_context(decoder, p) >= 0 && avcodec_open2(decoder, a.decoder, nullptr) >= 0)
        skip = std::max(decoder->delay, 0);
      avcodec_free_context(&decoder);
    }
    sound.known = true;
    sound.rate = p->sample_rate;
    sound.base = base;
    sound.firstTicks = first->pts;
    sound.skip = skip;
    sound.startTicks = first->pts + av_rescale_q(skip, AVRational{1, p->sample_rate}, base);
    const int64_t step = frameStep(p);
    // A tick longer than a sample makes the clock coarse; up to half a step it still tells the step.
    const __int128 tick = static_cast<__int128>(base.num) * sound.rate;  // samples x base.den
    if (step > 0 && tick > base.den && 2 * tick < static_cast<__int128>(step) * base.den) sound.step = step;
  }

  // The presentation starts with its earliest stream, a sound with its first sample. Where the decoder leaves
  // samples out before it (Opus's pre-skip: WebM stores the first packet before zero), the container's start lies
  // before the sound: the presentation then starts with the sound's first sample, or with the pictures where they
  // start earlier. Then the index of the sound's first packet is known, exactly from the two clocks.
  void placeSound() {
    if (!sound.known) return;
    const int64_t soundStart = to100ns(sound.startTicks, sound.base);
    if (soundStart > startOffset) {
      const AVStream* pictures = video.index >= 0 ? video.stream : nullptr;
      if (pictures && pictures->start_time != AV_NOPTS_VALUE &&
          to100ns(pictures->start_time, pictures->time_base) < soundStart) {
        startOffset = to100ns(pictures->start_time, pictures->time_base);
        startValue = pictures->start_time;
        startBase = pictures->time_base;
      } else {
        startOffset = soundStart;
        startValue = sound.startTicks;
        startBase = sound.base;
      }
    }
    constexpr int64_t kFar = int64_t{1} << 40;
    if (startValue > kFar || startValue < -kFar || startBase.num <= 0 || startBase.den <= 0) {
      sound.known = false;
      return;
    }
    using I = __int128;
    const AVRational base = sound.base;
    const I samples = I(sound.rate) * (I(sound.startTicks) * base.num * startBase.den -
                                       I(startValue) * startBase.num * base.den);  // x base.den x startBase.den
    sound.first = static_cast<int64_t>(roundedQuotient(samples, I(base.den) * startBase.den)) - sound.skip;
  }

  // The most frames that place the first one decoded after a positioning.
  static constexpr size_t kLandingFrames = 15;

  // The index of the sound's first frame decoded after a positioning, stamped with the ticks. Its stored time alone
  // may lie a few milliseconds off where reading on from the start puts it (a recorder's wobble): the frames decoded
  // after it, while they count on from it, place it together, by the middle (the median) of their stored times'
  // distances from the count, on the frame steps of a coarse clock (SoundClock::landingAt). They are kept for the
  // reads that follow. Where they agree with it, or where none follows, it lands by its own stored time
  // (SoundClock::landingOf); the sound's first frame starts the count itself.
  int64_t landSound(Stream& a, const AVFrame* frame, int64_t ticks) {
    if (ticks == sound.startTicks) return sound.landingOf(ticks);
    std::vector<int64_t> offsets{sound.storedIndexOf(ticks)};
    int64_t counted = frame->nb_samples;
    while (offsets.size() < kLandingFrames) {
      AVFrame* next = av_frame_alloc();
      if (!next) break;
      const Next result = decodeNext(a, next);
      if (result != Next::kFrame) {
        av_frame_free(&next);
        a.heldError = result == Next::kError;
        break;
      }
      a.ahead.push_back(next);
      const int64_t nextTicks = a.startOf(next);
      if (nextTicks == AV_NOPTS_VALUE || next->sample_rate != sound.rate || a.joinsAt(nextTicks)) break;
      const int64_t offset = sound.storedIndexOf(nextTicks) - counted;
      if (distance(offset, offsets.front()) > sound.countsOnWithin()) break;  // a hole or an overlap
      offsets.push_back(offset);
      counted += next->nb_samples;
    }
    const int64_t own = offsets.front();
    const auto middle = offsets.begin() + static_cast<std::ptrdiff_t>((offsets.size() - 1) / 2);
    std::nth_element(offsets.begin(), middle, offsets.end());
    return *middle == own ? sound.landingOf(ticks) : sound.landingAt(*middle);
  }

  std::vector<uint8_t> convertSound(Stream& s, AVFrame* frame, int& error) {
    int channels = frame->ch_layout.nb_channels;
    AVSampleFormat target = s.type.subtype == Subtype::kFloat ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    if (!s.swr || s.swrFormat != frame->format || s.swrRate != frame->sample_rate || s.swrChannels != channels) {
      swr_free(&s.swr);
      error = swr_alloc_set_opts2(&s.swr, &frame->ch_layout, target, frame->sample_rate, &frame->ch_layout,
                                  static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
      if (error >= 0) error = swr_init(s.swr);
      if (error < 0) {
        swr_free(&s.swr);
        return {};
      }
      s.swrFormat = frame->format;
      s.swrRate = frame->sample_rate;
      s.swrChannels = channels;
    }
    int bytesPerFrame = av_get_bytes_per_sample(target) * channels;
    std::vector<uint8_t> bytes(static_cast<size_t>(frame->nb_samples) * bytesPerFrame);
    uint8_t* planes[1] = {bytes.data()};
    int converted = swr_convert(s.swr, planes, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    if (converted < 0) {
      error = converted;
      return {};
    }
    bytes.resize(static_cast<size_t>(converted) * bytesPerFrame);
    return bytes;
  }
};

bool AvSourceReader::Sample::endsBy(int64_t frame, uint32_t rate, uint32_t scale) const {
  return time_ + duration_ <= frameMoment(frame, rate, scale);
}

std::shared_ptr<AvSourceReader::Sample> AvSourceReader::soundSample(std::vector<uint8_t> bytes, int64_t time,
                                                                    int64_t duration) {
  return std::make_shared<SoundSample>(std::move(bytes), time, duration);
}

AvSourceReader::AvSourceReader() : state_(std::make_unique<State>()) { routeAvLog(); }

AvSourceReader::~AvSourceReader() { close(); }

void AvSourceReader::close() { state_->closeAll(); }

bool AvSourceReader::isOpen() const { return state_->format != nullptr || state_->chain != nullptr; }

bool AvSourceReader::hasContainer(const char* name) { return av_find_input_format(name) != nullptr; }

int32_t AvSourceReader::open(const std::string& path, bool videoProcessing) {
  State& s = *state_;
  s.closeAll();
  s.chain = AvSoundChain::open(path);
  if (s.chain) return kHResultOk;
  return openInput(path, false, videoProcessing);
}

int32_t AvSourceReader::openRange(const std::string& path, int64_t begin, int64_t end, bool videoProcessing,
                                  int64_t duration) {
  State& s = *state_;
  s.closeAll();
  if (begin < 0 || end < begin) return hresultFromAvError(AVERROR(EINVAL));
  s.window = std::make_unique<FileWindow>();
  s.window->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (s.window->fd < 0) {
    const int error = errno;
    s.closeAll();
    return hresultFromAvError(AVERROR(error));
  }
  s.window->begin = begin;
  s.window->size = end - begin;
  const int32_t result = openInput(path, true, videoProcessing);
  if (result == kHResultOk && duration >= 0) {
    s.duration = std::min(duration, kLongestDuration);
    s.soundEndFound = true;
  }
  return result;
}

int32_t AvSourceReader::openInput(const std::string& path, bool window, bool videoProcessing) {
  State& s = *state_;
  s.videoProcessing = videoProcessing;
  s.packet = av_packet_alloc();
  if (!s.packet) {
    s.closeAll();
    return System::Exception::kOutOfMemory;
  }
  if (window) {
    auto* buffer = static_cast<uint8_t*>(av_malloc(FileWindow::kBufferBytes));
    if (buffer) {
      s.windowInput = avio_alloc_context(buffer, FileWindow::kBufferBytes, 0, s.window.get(), &FileWindow::read,
                                         nullptr, &FileWindow::seek);
    }
    if (!s.windowInput) {
      av_free(buffer);
      s.closeAll();
      return System::Exception::kOutOfMemory;
    }
  }
  const int result = openContainer(s.format, path, s.windowInput);
  if (result < 0) {
    s.closeAll();
    return hresultFromAvError(result);
  }
  // The first video stream (a sound file's cover picture is none) and the first audio stream; in a file of several
  // programs (a broadcast multiplex), the first audio stream of the video's program, which shares its clock. A
  // program without sound gives a movie without sound: another program's sound runs on another clock, perhaps a
  // hundred seconds away, and is not this movie's.
  int videoIndex = -1, audioIndex = -1;
  for (unsigned i = 0; i < s.format->nb_streams; ++i) {
    const AVStream* stream = s.format->streams[i];
    if (videoIndex < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
      videoIndex = static_cast<int>(i);
    if (audioIndex < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) audioIndex = static_cast<int>(i);
  }
  if (videoIndex >= 0) {
    bool inProgram = false;
    int first = -1;
    for (AVProgram* program = nullptr;
         (program = av_find_program_from_stream(s.format, program, videoIndex)) != nullptr;) {
      inProgram = true;
      for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
        const int i = static_cast<int>(program->stream_index[k]);
        if (i >= 0 && static_cast<unsigned>(i) < s.format->nb_streams &&
            s.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && (first < 0 || i < first))
          first = i;
      }
    }
    if (inProgram) audioIndex = first;
  }
  for (const auto& [target, index] : {std::pair{&s.video, videoIndex}, std::pair{&s.audio, audioIndex}}) {
    if (index < 0) continue;
    AVStream* stream = s.format->streams[index];
    target->index = index;
    target->video = target == &s.video;
    target->stream = stream;
    target->decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    target->selected = true;
    stream->discard = AVDISCARD_DEFAULT;
    if (target->video) {
      target->entry = entryOf(stream->codecpar);
      target->nalLength = nalLengthSize(stream->codecpar);
      target->dropsUnreferenced = stream->codecpar->codec_id == AV_CODEC_ID_H264;
    }
  }
  if (s.video.index < 0 && s.audio.index < 0) {
    s.closeAll();
    return hresultFromAvError(AVERROR_STREAM_NOT_FOUND);
  }
  // The presentation starts with the earliest of the streams read, exactly in its own clock. The container's start
  // is the earliest of all its streams' (in a multiplex of several programs, perhaps one on another clock, a
  // hundred seconds away), rounded to microseconds; the 100 ns offset keeps that rounding.
  s.startValue = s.format->start_time == AV_NOPTS_VALUE ? 0 : s.format->start_time;
  s.startBase = AV_TIME_BASE_Q;
  bool started = false;
  for (Stream* st : {&s.video, &s.audio}) {
    if (st->index < 0 || st->stream->start_time == AV_NOPTS_VALUE) continue;
    if (!started || av_compare_ts(st->stream->start_time, st->stream->time_base, s.startValue, s.startBase) < 0) {
      s.startValue = st->stream->start_time;
      s.startBase = st->stream->time_base;
      started = true;
    }
  }
  s.startOffset = to100ns(av_rescale_q(s.startValue, s.startBase, AV_TIME_BASE_Q), AV_TIME_BASE_Q);
  s.slotPictures = std::strcmp(s.format->iformat->name, "avi") == 0;
  s.onePage.length = s.onePageLength(path);
  // A file without an index is read once for it, and lasts as long as its streams' timelines; so is a file whose
  // container stores no length, for its length and its demuxer's index.
  const bool indexed = !window && s.usePacketIndex(path);
  const std::shared_ptr<const DemuxerIndex> readThrough = window || indexed ? nullptr : s.useDemuxerIndex(path);
  s.findSoundStart();
  s.placeSound();
  if (indexed) return kHResultOk;
  if (readThrough) {
    // A file read through lasts as long as its streams' packets, from the presentation's start.
    const auto endOf = [&](const Stream& st) {
      const int64_t ticks = st.index >= 0 ? readThrough->streams[st.index].end : DemuxerIndex::kNoTime;
      if (ticks == DemuxerIndex::kNoTime) return int64_t{0};
      return std::clamp<int64_t>(to100ns(ticks, st.stream->time_base) - s.startOffset, 0, kLongestDuration);
    };
    if (s.video.index >= 0) s.picturesEnd = endOf(s.video);
    s.duration = std::max(endOf(s.video), endOf(s.audio));
    return kHResultOk;
  }
  // The presentation lasts as long as its longest stream. Containers that leave a stream's length open (PCM
  // sound in AVI) count its sample frames in the stream header instead. Lengths are claims of headers, which a
  // damaged file can make years long: a sound's is at most what the file's bytes hold (longestSound). A stream
  // that claims more makes the container's own figure, which comes from the same claim, suspect too: it is then
  // at most the longest stream; and a presentation of sound alone lasts no longer than its sound can.
  int64_t claimed =
      s.format->duration != AV_NOPTS_VALUE && s.format->duration > 0 ? to100ns(s.format->duration, AV_TIME_BASE_Q) : 0;
  const int64_t fileBytes = avio_size(s.format->pb);
  int64_t longest = 0;
  int64_t soundPossible = -1;
  bool overclaimed = false;
  for (Stream* st : {&s.video, &s.audio}) {
    if (st->index < 0) continue;
    AVCodecParameters* p = st->stream->codecpar;
    int64_t length = 0;
    if (st->stream->duration != AV_NOPTS_VALUE && st->stream->duration > 0)
      length = to100ns(st->stream->duration, st->stream->time_base);
    else if (!st->video && st->stream->nb_frames > 0 && p->sample_rate > 0 && av_get_bits_per_sample(p->codec_id) > 0)
      length = av_rescale(st->stream->nb_frames, 10000000, p->sample_rate);
    const int64_t possible = longestSound(p, fileBytes);
    if (possible >= 0 && length > possible) {
      length = possible;
      overclaimed = true;
    }
    longest = std::max(longest, length);
    if (!st->video) soundPossible = possible;
  }
  if (overclaimed) claimed = std::min(claimed, longest);
  if (s.video.index < 0 && soundPossible >= 0) claimed = std::min(claimed, soundPossible);
  s.duration = std::clamp<int64_t>(std::max(claimed, longest), 0, kLongestDuration);
  return kHResultOk;
}

int64_t AvSourceReader::duration() const { return state_->chain ? state_->chain->duration() : state_->duration; }

bool AvSourceReader::hasStream(int stream) const {
  if (state_->chain) return stream == kFirstAudioStream;
  return state_->streamOf(stream) != nullptr;
}

int32_t AvSourceReader::setStreamSelection(int stream, bool selected) {
  State& s = *state_;
  if (s.chain) {
    if (stream != kAllStreams && stream != kFirstAudioStream) return kInvalidStreamNumber;
    s.chain->select(selected);
    return kHResultOk;
  }
  if (!s.format) return System::Exception::kFail;
  if (stream == kAllStreams) {
    for (Stream* st : {&s.video, &s.audio}) {
      if (st->index < 0) continue;
      st->selected = selected;
      st->stream->discard = selected ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
      if (!selected) st->clearPackets();
    }
    return kHResultOk;
  }
  Stream* st = s.streamOf(stream);
  if (!st) return kInvalidStreamNumber;
  st->selected = selected;
  st->stream->discard = selected ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  if (!selected) st->clearPackets();
  return kHResultOk;
}

unsigned AvSourceReader::videoThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxVideoThreads);
}

int AvSourceReader::videoDecoderThreads() const {
  const Stream& video = state_->video;
  return video.codec && avcodec_is_open(video.codec) ? video.codec->thread_count : 0;
}

void AvSourceReader::releaseVideoDecoder() {
  State& s = *state_;
  Stream& video = s.video;
  // A reader that also decodes sound keeps its decoder: going back for the picture would move the sound too.
  if (!video.codec || video.heldError || (s.audio.selected && s.audio.codec)) return;
  if (video.held) {
    // The picture decoded ahead is the one the next read returns.
    if (video.startOf(video.held) == AV_NOPTS_VALUE) return;
    video.resume = Stream::Resume::kPicture;
    video.resumeTicks = video.startOf(video.held);
    video.resumeTime = video.nextTime;
    video.resumePos = video.held->pkt_pos;
  } else if (!video.returned) {
    // Nothing read since the reader was positioned (or opened): it is positioned there again.
    video.resume = Stream::Resume::kPosition;
    video.resumeTime = s.position;
    video.resumeFromStart = !s.positioned;
  } else {
    // The last picture was returned: the stream has ended (the decoder drained) and stays so until a seek.
    video.resume = Stream::Resume::kEnd;
    video.resumeFlags = s.readError ? kFlagError : kFlagEndOfStream;
  }
  video.clearPackets();
  video.draining = false;
  avcodec_free_context(&video.codec);
}

void AvSourceReader::aimVideoAt(int64_t frame, uint32_t rate, uint32_t scale) {
  State& s = *state_;
  Stream& video = s.video;
  video.aim = AV_NOPTS_VALUE;
  video.aimSeen = AV_NOPTS_VALUE;
  if (frame < 0 || video.index < 0) return;
  int64_t moment = 0;
  if (!s.clockOf(video).momentTicks(frame, rate, scale, moment)) return;
  video.aim = moment;
  for (const AVPacket* p : video.packets) video.noteRead(p);
  // What the decoder was given counts as read.
  if (video.sentLatest != AV_NOPTS_VALUE && video.sentLatest <= moment)
    video.aimSeen = std::max(video.aimSeen, video.sentLatest);
}

uint64_t AvSourceReader::decodedPictures() const { return state_->decodedPictures.load(std::memory_order_relaxed); }

uint64_t AvSourceReader::allDecodedPictures() { return allPictures.load(std::memory_order_relaxed); }

int32_t AvSourceReader::resumeVideo() {
  State& s = *state_;
  Stream& video = s.video;
  const Stream::Resume resume = std::exchange(video.resume, Stream::Resume::kNone);
  if (s.openDecoder(video) < 0) {
    avcodec_free_context(&video.codec);
    return kInvalidMediaType;
  }
  // Not positioned since the open: the reads went on from the start.
  if (resume == Stream::Resume::kPosition) return setCurrentPosition(video.resumeFromStart ? 0 : video.resumeTime);
  const int result = s.moveTo(video, video.resumeTicks, false, video.resumeTime);
  if (result < 0) return hresultFromAvError(result);
  video.skipBefore = video.resumeTicks;
  video.skipPos = video.resumePos;
  video.skippedPast = 0;
  return kHResultOk;
}

int32_t AvSourceReader::setCurrentMediaType(int stream, Subtype subtype) {
  State& s = *state_;
  if (s.chain) return stream == kFirstAudioStream ? s.chain->setCurrentMediaType(subtype) : kInvalidStreamNumber;
  Stream* st = s.streamOf(stream);
  if (!st) return kInvalidStreamNumber;
  if (!s.accepts(*st, subtype)) return kInvalidMediaType;
  int result = s.openDecoder(*st);
  if (result < 0) {
    avcodec_free_context(&st->codec);
    return kInvalidMediaType;
  }
  if (st->video) {
    int width = st->codec->width > 0 ? st->codec->width : st->stream->codecpar->width;
    int height = st->codec->height > 0 ? st->codec->height : st->stream->codecpar->height;
    if (width <= 0 || height <= 0) return kInvalidMediaType;
    s.fillVideoType(*st, subtype, width, height);
    if (!st->pictures) st->pictures = std::make_shared<AvPictureConverter>();
  } else {
    int channels = st->codec->ch_layout.nb_channels;
    int rate = st->codec->sample_rate;
    if (channels <= 0 || rate <= 0) return kInvalidMediaType;
    s.fillAudioType(*st, subtype, st->codec->ch_layout, rate);
    swr_free(&st->swr);
    if (!s.soundEndFound) {
      s.soundEndFound = true;
      findSoundEnd();
    }
  }
  return kHResultOk;
}

void AvSourceReader::findSoundEnd() {
  State& s = *state_;
  const SoundClock& clock = s.sound;
  if (!clock.known || !s.format->pb || !(s.format->pb->seekable & AVIO_SEEKABLE_NORMAL)) return;
  // Only the sound is read: the pictures' packets would pile up. Its output type stays the one set, whatever
  // layout its end has.
  const MediaType type = s.audio.type;
  const bool pictures = s.video.index >= 0 && s.video.selected;
  if (pictures) setStreamSelection(kFirstVideoStream, false);
  int64_t end = -1;
  int64_t given = s.duration;  // the length the end is looked for near
  for (bool readOn = false; setCurrentPosition(std::max<int64_t>(given - kSoundEndSearch, 0)) == kHResultOk;
       readOn = true) {
    bool past = false;  // the sound went on past the length given
    for (int64_t decoded = 0; decoded <= kSoundEndMost;) {
      uint32_t flags = 0;
      std::shared_ptr<Sample> sample;
      if (readSample(kFirstAudioStream, flags, sample) != kHResultOk || (flags & kFlagError)) break;
      if (flags & kFlagEndOfStream) {
        end = s.audio.nextSample;
        break;
      }
      if (s.audio.nextSample == AV_NOPTS_VALUE || !sample) break;  // a frame the clock does not place
      if (sample->time() > given + kSoundEndPast) {
        past = true;
        break;
      }
      decoded += sample->duration();
    }
    if (end >= 0 || !past || readOn) break;
    // The sound goes on past the length its container gives (a guess, or a header that counts fewer frames than the
    // file holds): its packets are read on to their end, which also indexes them for the moves that follow, and the
    // end is looked for before the last of them.
    const int64_t last = s.soundPacketsEnd();
    if (last <= given) break;
    given = last;
  }
  if (pictures) setStreamSelection(kFirstVideoStream, true);
  // Back to the start as opened, with a decoder as new (its state after the end would make the sound differ a
  // little from the tool's).
  setCurrentPosition(0);
  s.renewDecoder(s.audio);
  s.audio.type = type;
  s.positioned = false;
  s.position = 0;
  if (end <= 0) return;
  const __int128 rounded = soundDuration(clock.rate, end);
  if (rounded > kLongestDuration) return;
  const int64_t soundEnd = static_cast<int64_t>(rounded);
  // A movie lasts at least as long as its pictures; where they were read through, the sound's packets (an encoder's
  // padding after its end among them) count no more.
  if (s.video.index < 0)
    s.duration = soundEnd;
  else
    s.duration = std::max(s.picturesEnd >= 0 ? s.picturesEnd : s.duration, soundEnd);
}

int32_t AvSourceReader::getCurrentMediaType(int stream, MediaType& type) const {
  if (state_->chain) {
    return stream == kFirstAudioStream ? state_->chain->getCurrentMediaType(type) : kInvalidStreamNumber;
  }
  Stream* st = state_->streamOf(stream);
  if (!st) return kInvalidStreamNumber;
  if (st->type.subtype == Subtype::kNone) return kInvalidMediaType;
  type = st->type;
  return kHResultOk;
}

int32_t AvSourceReader::setCurrentPosition(int64_t time) {
  State& s = *state_;
  if (s.chain) return s.chain->setCurrentPosition(time);
  if (!s.format) return System::Exception::kFail;
  if (s.video.resume != Stream::Resume::kNone) {
    // A new position replaces the one the release kept.
    s.video.resume = Stream::Resume::kNone;
    if (s.openDecoder(s.video) < 0) avcodec_free_context(&s.video.codec);
  }
  s.position = time;
  s.positioned = true;
  s.video.aim = AV_NOPTS_VALUE;
  Stream* reference = s.video.selected && s.video.index >= 0 ? &s.video : s.audio.index >= 0 ? &s.audio : &s.video;
  int64_t from = time + s.startOffset;
  if (!reference->video) {
    // A sound decoder needs the packets before the wanted one to rebuild it (overlapping transforms, bit
    // reservoirs, priming): start earlier; the samples carry their times, so callers skip the extra. Opus's own
    // pre-roll (80 ms) leaves its samples a twentieth of full scale off the tool's; after half a second they
    // differ by a float's rounding, after a second not at all.
    AVCodecParameters* p = reference->stream->codecpar;
    int64_t preroll = p->sample_rate > 0 ? av_rescale(p->seek_preroll, 10000000, p->sample_rate) : 0;
    from -= std::max<int64_t>(preroll, kSoundPreroll);
  }
  int64_t ts = av_rescale_q(from, kUnit100ns, reference->stream->time_base);
  // Not before the stream's first packet (which may lie before time 0, as priming packets do): some demuxers
  // land on a later packet when asked for a time before their first one.
  if (!reference->indexed && avformat_index_get_entries_count(reference->stream) > 0)
    ts = std::max(ts, avformat_index_get_entry(reference->stream, 0)->timestamp);
  // A sound on one page is read from its first packet again, whatever the time (State::OnePageSound). Where the
  // pictures lead the move, the first sound packet read after it may be another: the demuxer's times are kept then.
  const bool fromFirst = !reference->video && s.onePage.on();
  int result = s.moveTo(*reference, fromFirst ? INT64_MIN : ts, time <= 0 || fromFirst, time);
  if (result < 0) return hresultFromAvError(result);
  // From the sound's first packet the decoder starts as new, as when the file is decoded from the start: a
  // decoder keeps state that a flush does not clear (AAC's noise generator), and leaves out what comes before
  // the sound's first sample only when new (Opus's pre-skip).
  if (!reference->video && s.sound.known && (fromFirst || ts <= s.sound.firstTicks)) s.renewDecoder(*reference);
  s.audio.uncut = s.sound.known;
  return kHResultOk;
}

int32_t AvSourceReader::readSample(int stream, uint32_t& flags, std::shared_ptr<Sample>& sample) {
  State& s = *state_;
  flags = 0;
  sample.reset();
  if (s.chain) return stream == kFirstAudioStream ? s.chain->readSample(flags, sample) : kInvalidStreamNumber;
  Stream* st = s.streamOf(stream);
  if (!st) return kInvalidStreamNumber;
  if (st->resume != Stream::Resume::kNone) {
    if (st->resume == Stream::Resume::kEnd) {
      flags |= st->resumeFlags;
      return kHResultOk;
    }
    const int32_t resumed = resumeVideo();
    if (resumed != kHResultOk) return resumed;
  }
  if (!st->selected || !st->codec || st->type.subtype == Subtype::kNone) return kInvalidMediaType;
  if (st->video) s.approachAim(*st);
  if (!st->video && st->uncut) s.keepWhole(*st);

  AVFrame* frame = nullptr;
  if (st->held) {
    frame = std::exchange(st->held, nullptr);
  } else if (!st->ahead.empty()) {
    frame = st->ahead.front();
    st->ahead.pop_front();
  } else {
    if (st->heldError) {
      st->heldError = false;
      flags |= kFlagError;
      return kHResultOk;
    }
    frame = av_frame_alloc();
    if (!frame) return System::Exception::kOutOfMemory;
    State::Next next;
    // A resumed read decodes again the pictures before the one it stood at, and returns none of them.
    while ((next = s.decodeNext(*st, frame)) == State::Next::kFrame && st->skipsResumed(frame))
      av_frame_unref(frame);
    st->skipBefore = AV_NOPTS_VALUE;
    if (next != State::Next::kFrame) {
      av_frame_free(&frame);
      flags |= next == State::Next::kEnd ? kFlagEndOfStream : kFlagError;
      return kHResultOk;
    }
  }
  // Sound: a frame was returned since the last positioning, which this one may follow on from.
  const bool followsFrame = st->returned;
  st->returned = true;

  int64_t ts = st->startOf(frame);
  int64_t time = ts == AV_NOPTS_VALUE ? st->nextTime : s.timeOf(*st, ts);
  if (st->video) {
    // A picture lasts until the next one starts. Packet durations do not say that: containers without them get
    // one frame at the average rate from the demuxer, and with B-frames a packet's duration is its decoding step.
    // The next picture is decoded now and kept for the next read; the last one keeps its packet's duration.
    AVFrame* following = av_frame_alloc();
    if (!following) {
      av_frame_free(&frame);
      return System::Exception::kOutOfMemory;
    }
    State::Next next = s.decodeNext(*st, following);
    int64_t followingTs = next == State::Next::kFrame ? st->startOf(following) : AV_NOPTS_VALUE;
    if (next == State::Next::kFrame) {
      st->held = following;
    } else {
      av_frame_free(&following);
      st->heldError = next == State::Next::kError;
    }
    int64_t duration;
    PictureEnd end = s.clockOf(*st);
    if (ts != AV_NOPTS_VALUE && followingTs != AV_NOPTS_VALUE && followingTs > ts) {
      int64_t endTicks = followingTs;
      if (s.slotPictures && frame->pkt_duration > 0 && frame->pkt_duration < followingTs - ts)
        endTicks = ts + frame->pkt_duration;
      duration = s.timeOf(*st, endTicks) - time;
      end.known = true;
      end.ticks = endTicks;
    } else if (frame->pkt_duration > 0 && ts != AV_NOPTS_VALUE) {
      // The end is rounded like the start, so that one picture ends exactly where the next begins.
      duration = s.timeOf(*st, ts + frame->pkt_duration) - time;
      end.known = true;
      end.ticks = ts + frame->pkt_duration;
    } else {
      duration = av_rescale(10000000, st->type.frameRateDenominator, st->type.frameRateNumerator);
    }
    st->nextTime = time + duration;
    if (static_cast<uint32_t>(frame->width) != st->type.width ||
        static_cast<uint32_t>(frame->height) != st->type.height) {
      s.fillVideoType(*st, st->type.subtype, frame->width, frame->height);
      flags |= kFlagCurrentMediaTypeChanged;
    }
    sample = std::make_shared<PictureSample>(frame, st->pictures, st->type.subtype, time, duration, end);
    return kHResultOk;
  }

  int channels = frame->ch_layout.nb_channels;
  if (static_cast<uint32_t>(channels) != st->type.channels ||
      static_cast<uint32_t>(frame->sample_rate) != st->type.samplesPerSecond ||
      waveMask(frame->ch_layout) != st->type.channelMask) {
    s.fillAudioType(*st, st->type.subtype, frame->ch_layout, frame->sample_rate);
    flags |= kFlagCurrentMediaTypeChanged;
  }
  int error = 0;
  std::vector<uint8_t> bytes = s.convertSound(*st, frame, error);
  int64_t duration = av_rescale(frame->nb_samples, 10000000, frame->sample_rate > 0 ? frame->sample_rate : 1);
  // Samples are placed by the sound's clock: the first frame since the positioning by its stored time and those of
  // the frames after it (State::landSound), the frames after it counting on while their stored times agree
  // (SoundClock::placedAt), the first of another recording joined on by its time again.
  const SoundClock& clock = s.sound;
  if (clock.known && frame->sample_rate == clock.rate && (st->nextSample != AV_NOPTS_VALUE || ts != AV_NOPTS_VALUE)) {
    int64_t index = st->nextSample;
    if (ts != AV_NOPTS_VALUE) {
      if (st->joinsAt(ts))
        index = clock.landingOf(ts);
      else
        index = index == AV_NOPTS_VALUE ? s.landSound(*st, frame, ts) : clock.placedAt(index, ts);
    }
    st->nextSample = index + frame->nb_samples;
    time = clock.timeOf(index);
    duration = clock.timeOf(st->nextSample) - time;
  } else {
    st->nextSample = AV_NOPTS_VALUE;
    // Without the clock the stored times place the frames, in 100 ns; a frame follows on from the one before while
    // its stored time agrees with that one's end within a tick or its own length, as with the clock.
    const int64_t tick = av_rescale_q_rnd(1, st->stream->time_base, kUnit100ns, AV_ROUND_UP);
    if (followsFrame && distance(time, st->nextTime) <= std::max(tick, duration)) time = st->nextTime;
  }
  av_frame_free(&frame);
  if (error < 0) {
    flags |= kFlagError;
    return kHResultOk;
  }
  st->nextTime = time + duration;
  sample = std::make_shared<SoundSample>(std::move(bytes), time, duration);
  return kHResultOk;
}

}  // namespace Platform
