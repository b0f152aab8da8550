#pragma once

#include <cstdint>
#include <vector>

namespace Platform {

// An Ogg page: a 27-byte header (the capture pattern "OggS", the version 0, its flags, the granule position, the
// stream's serial number, the page's sequence number and CRC, the number of segments), a segment's length each (its
// lacing value; one under 255 ends a packet), and the segments.
struct OggPage {
  static constexpr int64_t kHeader = 27;
  static constexpr int64_t kLargest = kHeader + 255 + 255 * 255;  // 65,307 bytes
  static constexpr uint8_t kBeginsStream = 0x02;
  static constexpr uint8_t kEndsStream = 0x04;

  int64_t bytes = 0;  // its length, header included
  const uint8_t* data = nullptr;  // the whole page, valid until its reader reads again

  uint8_t flags() const { return data[5]; }
  int64_t granule() const;  // -1: no packet ends on the page
  uint32_t serial() const;
  int segments() const { return data[26]; }
  int lacing(int segment) const { return data[kHeader + segment]; }
  // The segments, the packets' bytes.
  const uint8_t* body() const { return data + kHeader + segments(); }
  int64_t bodyBytes() const { return bytes - kHeader - segments(); }
  // Whether the page's body begins with these bytes (a stream's first packet tells its codec).
  bool bodyBegins(const char* magic, int64_t length) const;
};

// Reads the pages of the bytes [begin, end) of a file, places counted from begin, through a buffer of its own (the
// descriptor stays the caller's). A page is taken only whole and with its CRC right, so that a page cut short (a
// recording broken off with another one written after it), a damaged one or bytes that look like a page header
// are none.
class OggPageReader {
 public:
  OggPageReader(int fd, int64_t begin, int64_t end);

  int64_t size() const { return size_; }
  // The page at the place; false where none is.
  bool pageAt(int64_t at, OggPage& page);
  // The first place from `from` on where a page is, looked for byte by byte; -1 where none is, and once the reader
  // has checked more than 32 MB of capture patterns of no page (a file made to hold them would take hours).
  int64_t nextPage(int64_t from);

 private:
  // The bytes [at, at + count), read into the buffer where it does not hold them; null where the file ends first or
  // cannot be read.
  const uint8_t* bytesAt(int64_t at, int64_t count);

  int fd_;
  int64_t begin_;
  int64_t size_;
  std::vector<uint8_t> buffer_;
  int64_t bufferAt_ = 0;  // the place of the buffer's first byte
  int64_t buffered_ = 0;  // the bytes it holds
  int64_t falseBytes_ = 0;  // the bytes of what looked like pages and were none (their CRC wrong)
};

// Where the sound of the first Vorbis stream of the pages fits in one page (the first page on which a packet of its
// sound ends, after its three header packets, also ends the stream): the sound's length, that page's granule
// position. -1 where it does not, or where the pages do not tell (none found in the first megabyte, a page that is
// not whole).
int64_t vorbisSoundOnOnePage(OggPageReader& pages);

}  // namespace Platform
