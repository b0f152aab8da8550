#include "platform/av/AvDemuxerIndex.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/av/AvFileStore.h"

namespace Platform {
namespace {

static_assert(DemuxerIndex::kNoTime == AV_NOPTS_VALUE);

std::atomic<uint64_t> readPackets{0};

FileStore<DemuxerIndex>& store() {
  // Left to the process's end: readers may close after static teardown.
  static FileStore<DemuxerIndex>* const instance = new FileStore<DemuxerIndex>(DemuxerIndexStore::kDefaultMostBytes);
  return *instance;
}

bool isMatroska(const AVFormatContext* format) { return std::strncmp(format->iformat->name, "matroska", 8) == 0; }

}  // namespace

size_t DemuxerIndex::bytes() const {
  size_t total = sizeof(DemuxerIndex) + streams.capacity() * sizeof(Stream);
  for (const Stream& s : streams) total += s.entries.capacity() * sizeof(Entry);
  return total;
}

bool DemuxerIndex::wanted(const AVFormatContext* format) {
  if (!format->pb || !(format->pb->seekable & AVIO_SEEKABLE_NORMAL) || avio_size(format->pb) <= 0) return false;
  if (!isMatroska(format) && !(format->iformat->flags & AVFMT_GENERIC_INDEX)) return false;
  if (format->duration == AV_NOPTS_VALUE || format->duration <= 0) return true;
  if (format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) return false;
  // Samples of a fixed size (PCM in a WAVE file written to a pipe) make the length from the bit rate exact.
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (av_get_bits_per_sample(format->streams[i]->codecpar->codec_id) <= 0) return true;
  }
  return format->nb_streams == 0;
}

std::shared_ptr<const DemuxerIndex> DemuxerIndex::read(AVFormatContext* format, AVPacket* packet) {
  auto index = std::make_shared<DemuxerIndex>();
  index->streams.resize(format->nb_streams);
  // A picture whose packet gives no duration lasts a frame at the stream's rate.
  std::vector<int64_t> frameTicks(format->nb_streams, 0);
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* stream = format->streams[i];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0) frameTicks[i] = av_rescale_q(1, av_inv_q(rate), stream->time_base);
  }
  int result = 0;
  while ((result = av_read_frame(format, packet)) >= 0) {
    readPackets.fetch_add(1, std::memory_order_relaxed);
    const unsigned i = static_cast<unsigned>(packet->stream_index);
    // A stream found while reading (some containers add one late) is not one a reader takes.
    if (i < index->streams.size()) extendEnd(index->streams[i].end, packet, frameTicks[i]);
    av_packet_unref(packet);
  }
  // A file cut off, or damaged at its end, ends where the demuxer finds no whole packet more; the readers stop there
  // too. Any other failure leaves the rest of the file unknown.
  if (result != AVERROR_EOF && result != AVERROR_INVALIDDATA) return nullptr;
  for (unsigned i = 0; i < format->nb_streams && i < index->streams.size(); ++i) {
    AVStream* stream = format->streams[i];
    const int count = avformat_index_get_entries_count(stream);
    std::vector<Entry>& entries = index->streams[i].entries;
    entries.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k) {
      const AVIndexEntry* e = avformat_index_get_entry(stream, k);
      if (e) entries.push_back({e->pos, e->timestamp, e->size, e->min_distance, e->flags});
    }
  }
  return index;
}

void DemuxerIndex::giveTo(AVFormatContext* format) const {
  for (unsigned i = 0; i < format->nb_streams && i < streams.size(); ++i) {
    for (const Entry& e : streams[i].entries)
      av_add_index_entry(format->streams[i], e.pos, e.timestamp, e.size, e.distance, e.flags);
  }
}

void DemuxerIndex::extendEnd(int64_t& end, const AVPacket* packet, int64_t lasting) {
  const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  const int64_t duration = packet->duration > 0 ? packet->duration : std::max<int64_t>(lasting, 0);
  constexpr int64_t kFar = int64_t{1} << 60;
  if (start == AV_NOPTS_VALUE || start >= kFar || start <= -kFar || duration >= kFar) return;
  end = std::max(end, start + duration);  // kNoTime is below every end
}

std::shared_ptr<const DemuxerIndex> DemuxerIndexStore::get(
    const std::string& path, const std::function<std::shared_ptr<const DemuxerIndex>()>& read) {
  return store().get(path, read);
}

void DemuxerIndexStore::forget() { store().forget(); }

uint64_t DemuxerIndexStore::packetsRead() { return readPackets.load(std::memory_order_relaxed); }

}  // namespace Platform
