#include "platform/av/AvPacketIndex.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "platform/av/AvFileStore.h"

namespace Platform {
namespace {

static_assert(IndexedPacket::kNoTime == AV_NOPTS_VALUE);

constexpr AVRational kUnit100ns = {1, 10000000};

// What tells a packet from its neighbours: its size and its first and last bytes (a picture's header numbers it
// within its group, a sound frame's samples differ), FNV-1a.
uint32_t packetHash(const AVPacket* p) {
  uint32_t hash = 2166136261u;
  const auto mix = [&hash](uint8_t byte) { hash = (hash ^ byte) * 16777619u; };
  const size_t size = p->size > 0 ? static_cast<size_t>(p->size) : 0;
  for (int i = 0; i < 4; ++i) mix(static_cast<uint8_t>(size >> (8 * i)));
  constexpr size_t kEnds = 64;
  for (size_t i = 0; i < std::min(size, kEnds); ++i) mix(p->data[i]);
  for (size_t i = size > kEnds ? std::max(kEnds, size - kEnds) : size; i < size; ++i) mix(p->data[i]);
  return hash;
}

// The coding type of an MPEG-1/2 picture from its picture header (kPictureI, P or B), 0 when the packet has none.
constexpr int kPictureI = 1;
constexpr int kPictureP = 2;
constexpr int kPictureB = 3;
int mpegPictureType(const AVPacket* p) {
  const uint8_t* data = p->data;
  const size_t size = p->size > 0 ? static_cast<size_t>(p->size) : 0;
  for (size_t at = 0; at + 5 < size; ++at) {
    if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1 && data[at + 3] == 0) return (data[at + 5] >> 3) & 7;
  }
  return 0;
}

// MPEG-1/2 pictures that the container gave no start (a program stream stores one per container packet, so the
// pictures after the first in it have none) get the one the decoder gives them: a B picture is shown when it is
// decoded, an I or P picture when the next I or P picture is decoded, the last of them after every picture before.
void giveMpegPicturesTheirStarts(std::vector<IndexedPacket>& packets, size_t from, size_t to,
                                 const std::vector<int>& types) {
  const auto anchor = [&types](size_t i) { return types[i] == kPictureI || types[i] == kPictureP; };
  for (size_t i = from; i < to; ++i) {
    IndexedPacket& p = packets[i];
    if (p.pts != AV_NOPTS_VALUE || p.dts == AV_NOPTS_VALUE) continue;
    if (types[i] == kPictureB) p.pts = p.dts;
    if (!anchor(i)) continue;
    size_t next = i + 1;
    while (next < to && !anchor(next)) ++next;
    if (next < to) p.pts = packets[next].dts;
  }
  int64_t latest = AV_NOPTS_VALUE;
  for (size_t i = from; i < to; ++i) latest = std::max(latest, packets[i].pts);
  for (size_t i = from; i < to; ++i) {
    if (packets[i].pts == AV_NOPTS_VALUE && anchor(i) && latest != AV_NOPTS_VALUE)
      packets[i].pts = latest + packets[i].duration;
  }
}

// Time stamps of a file without an index jump where recordings were joined byte for byte (the next one starts its
// clock again) or its clock was set on. The file's packets are put on one timeline as the ffmpeg command-line tool
// puts those of the streams it decodes, in the order the file holds them:
// - each stream predicts the decoding time of its next packet: the one before it and that packet's duration (a
//   frame of sound at the sound's rate, a picture's duration);
// - a packet more than a tenth of a second before its stream's prediction, or more than ten seconds after it, is a
//   jump;
// - one correction, the file's, puts that packet on the prediction and moves every packet of every stream read
//   after it by as much, so each recording's sound stays with its own pictures.
// A step smaller than that is no jump: the packet keeps its time. The tool counts in microseconds, and so does
// this, for the same roundings.
constexpr int64_t kJumpBackMicroseconds = 100000;
constexpr int64_t kJumpOnMicroseconds = 10000000;

class Timeline {
 public:
  struct Stream {
    AVRational base{1, 1};
    int64_t frameMicroseconds = 0;  // a frame of sound of a fixed size; 0 where packets tell their own length
    int64_t next = AV_NOPTS_VALUE;  // the decoding time predicted for the next packet (microseconds)
    bool joinPending = false;       // a correction was made since this stream's last packet
  };

  // The timeline starts at the file's start (microseconds), as the tool's does.
  explicit Timeline(int64_t startMicroseconds) : origin_(-startMicroseconds), offset_(-startMicroseconds) {}

  // Puts a packet of the stream on the timeline: its times (in the stream's base) move by the corrections made so
  // far and by its own, if it is a jump. Returns whether it is the stream's first packet since a correction.
  bool place(Stream& s, IndexedPacket& p) {
    const int64_t moved = shift(offset_, s.base);
    int64_t pts = p.pts != AV_NOPTS_VALUE ? p.pts + moved : AV_NOPTS_VALUE;
    int64_t dts = p.dts != AV_NOPTS_VALUE ? p.dts + moved : AV_NOPTS_VALUE;
    const int64_t at = dts != AV_NOPTS_VALUE
                           ? av_rescale_q_rnd(dts, s.base, AV_TIME_BASE_Q,
                                              static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX))
                           : AV_NOPTS_VALUE;
    if (at != AV_NOPTS_VALUE && s.next != AV_NOPTS_VALUE) {
      const int64_t delta = at - s.next;
      if (delta < -kJumpOnMicroseconds || delta > kJumpOnMicroseconds || at + kJumpBackMicroseconds < s.next) {
        offset_ -= delta;
        const int64_t back = shift(delta, s.base);
        dts -= back;
        if (pts != AV_NOPTS_VALUE) pts -= back;
        for (Stream* other : streams_) other->joinPending = true;
      }
    }
    if (dts != AV_NOPTS_VALUE) s.next = av_rescale_q(dts, s.base, AV_TIME_BASE_Q);
    if (s.next != AV_NOPTS_VALUE) {
      s.next += s.frameMicroseconds > 0 ? s.frameMicroseconds : av_rescale_q(p.duration, s.base, AV_TIME_BASE_Q);
    }
    // Counted from the file's own clock: the first recording keeps its stored times.
    const int64_t origin = shift(origin_, s.base);
    p.pts = pts != AV_NOPTS_VALUE ? pts - origin : AV_NOPTS_VALUE;
    p.dts = dts != AV_NOPTS_VALUE ? dts - origin : AV_NOPTS_VALUE;
    return std::exchange(s.joinPending, false);
  }

  void add(Stream& s) { streams_.push_back(&s); }

 private:
  static int64_t shift(int64_t microseconds, AVRational base) {
    return av_rescale_q(microseconds, AV_TIME_BASE_Q, base);
  }

  int64_t origin_;
  int64_t offset_;
  std::vector<Stream*> streams_;
};

// Gives the MPEG-1/2 pictures without a start of each part of the stream theirs (a part begins with a packet that
// joins). Returns where the stream ends: the latest end of its packets, AV_NOPTS_VALUE when none has a time.
int64_t finishStream(std::vector<IndexedPacket>& packets, const std::vector<int>& pictureTypes) {
  if (!pictureTypes.empty()) {
    for (size_t from = 0; from < packets.size();) {
      size_t to = from + 1;
      while (to < packets.size() && !packets[to].joins) ++to;
      giveMpegPicturesTheirStarts(packets, from, to, pictureTypes);
      from = to;
    }
  }
  int64_t end = AV_NOPTS_VALUE;
  for (const IndexedPacket& p : packets) {
    if (p.start() != AV_NOPTS_VALUE) end = std::max(end, p.start() + p.duration);
  }
  return end;
}

// Moves the pictures of an indexed file to the presentation's start (start, in their clock) where they start less
// than a frame after it; returns how far they moved.
int64_t alignFirstPicture(std::vector<IndexedPacket>& pictures, int64_t start, int64_t frameTicks) {
  int64_t first = AV_NOPTS_VALUE;
  for (const IndexedPacket& p : pictures) {
    if (p.start() != AV_NOPTS_VALUE) first = first == AV_NOPTS_VALUE ? p.start() : std::min(first, p.start());
  }
  if (first == AV_NOPTS_VALUE) return 0;
  const int64_t lead = first - start;
  if (lead <= 0 || lead >= frameTicks) return 0;
  for (IndexedPacket& p : pictures) {
    if (p.pts != AV_NOPTS_VALUE) p.pts -= lead;
    if (p.dts != AV_NOPTS_VALUE) p.dts -= lead;
  }
  return lead;
}

// The pictures last to a frame's moment: one that starts between two (a recording joined on where its sound ends)
// is shown at the next, which the presentation must then reach. The first frame's moment at or after the end, in the
// stream's clock (its ticks rounded up), frames counted from start at the rate.
int64_t toFrameMoment(int64_t end, int64_t start, AVRational rate, AVRational base) {
  if (end <= start) return end;
  using I = __int128;
  // Frames of (end - start) ticks: (end - start) x base x rate, rounded up; then their ticks, rounded up.
  const I num = I(base.num) * rate.num, den = I(base.den) * rate.den;
  if (num <= 0 || den <= 0) return end;
  const I frames = ((I(end) - start) * num + den - 1) / den;
  const I ticks = (frames * den + num - 1) / num;
  return static_cast<int64_t>(std::min<I>(I(start) + ticks, INT64_MAX));
}

// The file's device, inode, size and modification time; empty when it cannot be asked for.
std::atomic<uint64_t> indexedPackets{0};

FileStore<PacketIndex>& store() {
  // Left to the process's end: readers may close after static teardown.
  static FileStore<PacketIndex>* const instance = new FileStore<PacketIndex>(PacketIndexStore::kDefaultMostBytes);
  return *instance;
}

}  // namespace

size_t PacketIndex::bytes() const {
  return sizeof(PacketIndex) + (video.capacity() + audio.capacity()) * sizeof(IndexedPacket) +
         soundJoins.capacity() * sizeof(int64_t);
}

std::shared_ptr<const PacketIndex> PacketIndex::build(AVFormatContext* format, AVPacket* packet, int videoStream,
                                                      int audioStream, int64_t startValue, int startNum, int startDen) {
  auto index = std::make_shared<PacketIndex>();
  const int streams[] = {videoStream, audioStream};
  std::vector<IndexedPacket>* lists[] = {&index->video, &index->audio};
  std::vector<int> pictureTypes[2];
  int64_t lastPos[2] = {0, 0};
  const AVStream* video = videoStream >= 0 ? format->streams[videoStream] : nullptr;
  const AVCodecID videoCodec = video ? video->codecpar->codec_id : AV_CODEC_ID_NONE;
  const bool mpegVideo = videoCodec == AV_CODEC_ID_MPEG1VIDEO || videoCodec == AV_CODEC_ID_MPEG2VIDEO;
  int64_t frameTicks = 0;
  AVRational frameRate{0, 1};
  if (video) {
    frameRate = av_guess_frame_rate(format, const_cast<AVStream*>(video), nullptr);
    if (frameRate.num > 0 && frameRate.den > 0) frameTicks = av_rescale_q(1, av_inv_q(frameRate), video->time_base);
  }
  Timeline timeline(format->start_time != AV_NOPTS_VALUE ? format->start_time : 0);
  Timeline::Stream clocks[2];
  for (int k = 0; k < 2; ++k) {
    if (streams[k] < 0) continue;
    const AVStream* stream = format->streams[streams[k]];
    const AVCodecParameters* p = stream->codecpar;
    clocks[k].base = stream->time_base;
    if (k == 1 && p->frame_size > 0 && p->sample_rate > 0)
      clocks[k].frameMicroseconds = int64_t{AV_TIME_BASE} * p->frame_size / p->sample_rate;
    timeline.add(clocks[k]);
  }
  int result = 0;
  while ((result = av_read_frame(format, packet)) >= 0) {
    indexedPackets.fetch_add(1, std::memory_order_relaxed);
    for (int k = 0; k < 2; ++k) {
      if (streams[k] < 0 || streams[k] != packet->stream_index) continue;
      IndexedPacket p;
      // A packet that starts inside the container packet of the one before has no place of its own: it shares it.
      p.pos = lastPos[k] = packet->pos >= 0 ? packet->pos : lastPos[k];
      p.pts = packet->pts;
      p.dts = packet->dts;
      p.hash = packetHash(packet);
      p.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
      // A picture whose packet gives no duration lasts a frame at the stream's rate.
      const int64_t duration = packet->duration > 0 ? packet->duration : k == 0 ? frameTicks : 0;
      p.duration = static_cast<int32_t>(std::clamp<int64_t>(duration, 0, INT32_MAX));
      p.joins = timeline.place(clocks[k], p) && !lists[k]->empty();
      lists[k]->push_back(p);
      if (k == 0 && mpegVideo) pictureTypes[k].push_back(mpegPictureType(packet));
    }
    av_packet_unref(packet);
  }
  if (result != AVERROR_EOF) return nullptr;
  const AVRational startBase = {startNum, startDen};
  int64_t end = -1;
  for (int k = 0; k < 2; ++k) {
    if (lists[k]->empty()) continue;
    const AVRational base = format->streams[streams[k]]->time_base;
    int64_t streamEnd = finishStream(*lists[k], pictureTypes[k]);
    if (streamEnd == AV_NOPTS_VALUE) continue;
    // Counted from the start in the stream's own clock: the container's start is rounded to microseconds.
    const int64_t start = av_rescale_q(startValue, startBase, base);
    if (k == 0) {
      streamEnd -= alignFirstPicture(*lists[k], start, frameTicks);
      if (frameTicks > 0) streamEnd = toFrameMoment(streamEnd, start, frameRate, base);
    }
    end = std::max(end, av_rescale_q(streamEnd - start, base, kUnit100ns));
  }
  if (end < 0) return nullptr;
  for (const IndexedPacket& p : index->audio) {
    if (p.joins && p.pts != AV_NOPTS_VALUE) index->soundJoins.push_back(p.pts);
  }
  std::sort(index->soundJoins.begin(), index->soundJoins.end());
  for (std::vector<IndexedPacket>* list : lists) list->shrink_to_fit();
  index->end = end;
  return index;
}

std::shared_ptr<const PacketIndex> PacketIndexStore::get(
    const std::string& path, const std::function<std::shared_ptr<const PacketIndex>()>& build) {
  return store().get(path, build);
}

void PacketIndexStore::setMostBytes(size_t bytes) { store().setMostBytes(bytes); }

void PacketIndexStore::forget() { store().forget(); }

size_t PacketIndexStore::keptBytes() { return store().keptBytes(); }

uint64_t PacketIndexStore::packetsRead() { return indexedPackets.load(std::memory_order_relaxed); }

void IndexCursor::moveTo(int64_t pos, size_t from, bool exact) {
  const std::vector<IndexedPacket>& packets = *packets_;
  const auto first = std::lower_bound(packets.begin(), packets.end(), pos,
                                      [](const IndexedPacket& p, int64_t at) { return p.pos < at; });
  expected_ = static_cast<size_t>(first - packets.begin());
  deliverFrom_ = std::max(from, expected_);
  exact_ = exact;
  delivering_ = false;
  unfound_ = 0;
}

void IndexCursor::moveBackTo(int64_t pos, bool exact) {
  // What was handed on (by a stream other than the one whose landing missed) is not handed on again.
  moveTo(pos, delivering_ ? expected_ : deliverFrom_, exact);
}

IndexCursor::Placed IndexCursor::place(AVPacket* p) {
  constexpr size_t kLookAhead = 32;
  constexpr int kMostUnfound = 64;
  const uint32_t hash = packetHash(p);
  const std::vector<IndexedPacket>& packets = *packets_;
  const size_t last = std::min(packets.size(), expected_ + kLookAhead);
  size_t at = expected_;
  while (at < last && packets[at].hash != hash) ++at;
  if (at == last) {
    if (!delivering_ && ++unfound_ < kMostUnfound) return Placed::kLeave;
    p->pts = p->dts = AV_NOPTS_VALUE;
    return Placed::kDeliver;
  }
  expected_ = at + 1;
  if (at < deliverFrom_) return Placed::kLeave;
  if (at > deliverFrom_ && !delivering_ && exact_) return Placed::kMissed;
  delivering_ = true;
  const IndexedPacket& known = packets[at];
  p->pts = known.pts;
  p->dts = known.dts;
  p->flags = known.key ? p->flags | AV_PKT_FLAG_KEY : p->flags & ~AV_PKT_FLAG_KEY;
  return Placed::kDeliver;
}

}  // namespace Platform
