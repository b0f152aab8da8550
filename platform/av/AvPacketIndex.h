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

// MPEG program and transport streams hold no index: a move by time searches the file for a time stamp and lands
// where it can, often past the picture wanted, and the container's length comes from its first and last time
// stamps, whatever jumps lie between. Such a file is read through once instead, packets only, without decoding,
// into a PacketIndex, kept for the session by the file's identity (PacketIndexStore) and shared by every reader of
// the file. A move then goes to the place of a known packet, and the packets read from there take their times from
// the index (IndexCursor).

// A packet of a stream, as reading the whole file in order gives it: where the container's packet in which it
// starts begins (a move in the file to there reads it again; its neighbours in the same container packet share the
// place), what tells it from the packets around it, its times on the file's one timeline (its time base; kNoTime
// where it has none) and how long it lasts there (a picture whose packet gives no duration, a frame at the stream's
// rate), and whether it is the stream's first packet after a jump of the file's time stamps (another recording).
struct IndexedPacket {
  static constexpr int64_t kNoTime = INT64_MIN;
  int64_t pos = -1;
  int64_t pts = kNoTime;
  int64_t dts = kNoTime;
  uint32_t hash = 0;
  int32_t duration = 0;
  bool key = false;
  bool joins = false;

  // Its start: its presentation time, or its decoding time where it has none; kNoTime where it has neither.
  int64_t start() const { return pts != kNoTime ? pts : dts; }
};

// The packets of the first video and audio stream of a file without an index, and where its presentation ends
// (100 ns from its start).
struct PacketIndex {
  std::vector<IndexedPacket> video;
  std::vector<IndexedPacket> audio;
  // The starts of the sound's packets that begin another recording (the first after a jump), sorted.
  std::vector<int64_t> soundJoins;
  int64_t end = 0;

  // The memory the index takes.
  size_t bytes() const;

  // Reads every packet of the file from where format stands (its start) to its end: each stream's packets with
  // their places in the file, put on one timeline. Time stamps that jump (recordings joined byte for byte start
  // their clock again; a clock set on leaves a gap) are judged as the ffmpeg tool judges them, on the stream where
  // they jump, and one correction moves every stream from that point of the file on, so that each recording's sound
  // stays with its pictures; a step too small to be a jump keeps its time. Where the presentation's start
  // (startValue x startNum / startDen seconds) lies less than a frame before the first picture (the sound's codec
  // delay, which these files cannot mark as MP4 does), the pictures start with it, so that frame n is the n-th
  // picture that decoding the file gives. A stream index below 0 is not read. Null when the file could not be read
  // to its end or holds no time.
  static std::shared_ptr<const PacketIndex> build(AVFormatContext* format, AVPacket* packet, int videoStream,
                                                  int audioStream, int64_t startValue, int startNum, int startDen);
};

// The indexes learned this session, by the file's identity (its device, inode, size and modification time), so
// that a file is read through once per session: the picture and sound readers of a movie, a reader opened again
// after the input service's file cache let the file go, and a reader re-created for another conversion all take
// the same index. What is kept is bounded by memory: the least recently used index goes first (a reader that holds
// it keeps it until it closes).
class PacketIndexStore {
 public:
  // The bytes of indexes kept at most: some 1.7 million packets, an index of 40 bytes a packet (a 2 GB camcorder
  // file has some 40,000).
  static constexpr size_t kDefaultMostBytes = size_t{64} << 20;

  // The file's index as kept, or the one build makes, which is then kept. A second caller for the same file while
  // the first builds waits for its index; callers for other files go on. Where the file's identity cannot be read,
  // build's index is given and not kept; where build gives null, nothing is kept and the next call tries again.
  static std::shared_ptr<const PacketIndex> get(const std::string& path,
                                                const std::function<std::shared_ptr<const PacketIndex>()>& build);
  // Sets the bound (for tests and measurements) and lets indexes go until it is kept; forget drops every one.
  static void setMostBytes(size_t bytes);
  static void forget();
  // The bytes of the indexes kept now.
  static size_t keptBytes();
  // The packets read through to build indexes in the process: the work the store saves, for tests and measurements.
  static uint64_t packetsRead();
};

// Where a stream's reads stand in its index after a move in the file: the packet expected next, the first one
// handed on (those before it are left), and how a packet read is found among them.
class IndexCursor {
 public:
  enum class Placed {
    kDeliver,  // hand the packet on (with the index's times where it was found)
    kLeave,    // a packet before the first handed on, or the tail of a packet that the move cut
    kMissed,   // found past the first packet to hand on, which was not met: the move landed too late
  };

  IndexCursor() = default;
  explicit IndexCursor(std::shared_ptr<const std::vector<IndexedPacket>> packets) : packets_(std::move(packets)) {}
  explicit operator bool() const { return packets_ != nullptr; }
  const std::vector<IndexedPacket>& packets() const { return *packets_; }
  void reset() { packets_.reset(); }

  // After a move in the file to byte pos: the packets are expected from the first that starts at or after it, and
  // handed on from the one at from (at the least from that first one). With exact the move must land there: a
  // packet found past it before it was met is kMissed.
  void moveTo(int64_t pos, size_t from, bool exact);
  // After a second move for the same landing, further back to byte pos: what was handed on since the first is not
  // handed on again.
  void moveBackTo(int64_t pos, bool exact);

  // A packet read after the move is looked for from the expected place on (a few further, in case one was lost)
  // and takes the times and key flag of the place it is found at. Packets not found before the first handed on are
  // left as the tail of a packet the move cut; a packet not found after it (past the index's end, or after many
  // unfound ones) is handed on without times, for the decoder to guess.
  Placed place(AVPacket* packet);

 private:
  std::shared_ptr<const std::vector<IndexedPacket>> packets_;
  size_t expected_ = 0;
  size_t deliverFrom_ = 0;
  bool exact_ = false;
  bool delivering_ = false;  // the first packet to hand on was met
  int unfound_ = 0;
};

}  // namespace Platform
