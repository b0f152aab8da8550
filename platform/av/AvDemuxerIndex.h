#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVPacket;

namespace Platform {

// A file whose container stores no length: a Matroska or WebM recording written to a pipe (a browser's recorder,
// any recorder streaming its output) or cut off before its end was written, which holds neither a duration nor cues;
// MPEG sound, ADTS or FLAC written without a header that counts its frames, whose length the demuxer guesses from the
// bit rate of its first frames. Such a file is read through once, packets only, without decoding, and what that
// tells is kept for the session by the file's identity and taken by every reader of the file: where each stream's
// packets end, and the demuxer's own index of the places it can start reading at (Matroska's clusters with their key
// frames, the generic index of the other demuxers), which the demuxer makes as it reads. Each reader's demuxer is
// given that index at its open, so a move anywhere lands at once where reading on would have put it, as in a file
// whose index the demuxer has read up to there itself.
struct DemuxerIndex {
  static constexpr int64_t kNoTime = INT64_MIN;

  // An entry of the demuxer's index, as the demuxer made it.
  struct Entry {
    int64_t pos = 0;
    int64_t timestamp = 0;
    int32_t size = 0;
    int32_t distance = 0;
    int32_t flags = 0;
  };
  struct Stream {
    std::vector<Entry> entries;
    // The latest end of the stream's packets (their start, presentation time or else decoding time, and their
    // duration; a picture without one lasts a frame at the stream's rate), in the stream's time base; kNoTime where
    // no packet had a time.
    int64_t end = kNoTime;
  };
  // By the file's stream number.
  std::vector<Stream> streams;

  // The memory it takes.
  size_t bytes() const;

  // Whether the opened file is of that kind: a seekable Matroska file, or a file of a demuxer that indexes what it
  // reads, whose length is unknown or guessed from the bit rate (where that is no exact count: samples of a size of
  // their own).
  static bool wanted(const AVFormatContext* format);
  // Reads every packet of the file opened in format, from where it stands to the end of what it holds whole (a file
  // cut off in the middle of a packet ends with the packet before). Null where the reading failed otherwise (a read
  // error of the disk, no memory): nothing is learned.
  static std::shared_ptr<const DemuxerIndex> read(AVFormatContext* format, AVPacket* packet);
  // Gives the demuxer of the same file, newly opened, the index.
  void giveTo(AVFormatContext* format) const;

  // Moves end (kNoTime before any packet) on to where the packet ends, where that is later: its start (presentation
  // time, else decoding time) and its duration, or lasting where it gives none. A packet without a time, or with one
  // beyond any real file's, changes nothing.
  static void extendEnd(int64_t& end, const AVPacket* packet, int64_t lasting);
};

// The files read through this session (DemuxerIndex), by the file's identity, as PacketIndexStore keeps those of
// MPEG streams: a second caller for a file being read waits for it, callers for other files go on; bounded by memory.
class DemuxerIndexStore {
 public:
  // Some 2.8 million entries: a two-hour MP3 indexes every one of its 300,000 frames.
  static constexpr size_t kDefaultMostBytes = size_t{64} << 20;

  static std::shared_ptr<const DemuxerIndex> get(const std::string& path,
                                                 const std::function<std::shared_ptr<const DemuxerIndex>()>& read);
  // Drops every file learned.
  static void forget();
  // The packets read through to learn the files in the process: the work the store saves, for tests and measurements.
  static uint64_t packetsRead();
};

}  // namespace Platform
