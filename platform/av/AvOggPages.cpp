#include "platform/av/AvOggPages.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace Platform {
namespace {

// Reads from the bytes up to count at the place; the count read (short only at the end of the file), -1 after an
// error.
int64_t readAt(int fd, uint8_t* buffer, int64_t count, int64_t at) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, buffer + done, static_cast<size_t>(count - done), at + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

// The page's CRC: polynomial 0x04C11DB7, not reflected, from 0, over the page with its own field as zeros. Eight
// bytes at a time by eight tables (table k: a byte's CRC followed by k zero bytes), as every page of a file is
// checked at its first open: some 1 GB/s instead of 250 MB/s.
uint32_t pageCrc(const uint8_t* page, int64_t bytes) {
  using Tables = std::array<std::array<uint32_t, 256>, 8>;
  static const Tables tables = [] {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[0][i] = r;
    }
    for (size_t k = 1; k < t.size(); ++k) {
      for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    }
    return t;
  }();
  const auto& t = tables;
  uint32_t crc = 0;
  int64_t i = 0;
  for (; i < std::min<int64_t>(bytes, 26); ++i) {
    const uint8_t byte = i >= 22 ? 0 : page[i];
    crc = (crc << 8) ^ t[0][((crc >> 24) ^ byte) & 0xFF];
  }
  for (; i + 8 <= bytes; i += 8) {
    const uint8_t* b = page + i;
    crc ^= uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    crc = t[7][crc >> 24] ^ t[6][(crc >> 16) & 0xFF] ^ t[5][(crc >> 8) & 0xFF] ^ t[4][crc & 0xFF] ^ t[3][b[4]] ^
          t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
  }
  for (; i < bytes; ++i) crc = (crc << 8) ^ t[0][((crc >> 24) ^ page[i]) & 0xFF];
  return crc;
}

uint64_t littleEndian(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// The buffer holds the largest page several times over: a walk through the pages reads each byte once.
constexpr int64_t kBuffer = int64_t{4} * OggPage::kLargest;

}  // namespace

int64_t OggPage::granule() const { return static_cast<int64_t>(littleEndian(data + 6, 8)); }

uint32_t OggPage::serial() const { return static_cast<uint32_t>(littleEndian(data + 14, 4)); }

bool OggPage::bodyBegins(const char* magic, int64_t length) const {
  return bodyBytes() >= length && std::memcmp(body(), magic, static_cast<size_t>(length)) == 0;
}

OggPageReader::OggPageReader(int fd, int64_t begin, int64_t end)
    : fd_(fd), begin_(begin), size_(std::max<int64_t>(end - begin, 0)) {}

const uint8_t* OggPageReader::bytesAt(int64_t at, int64_t count) {
  if (at < 0 || count < 0 || count > kBuffer || at + count > size_) return nullptr;
  if (at >= bufferAt_ && at + count <= bufferAt_ + buffered_) return buffer_.data() + (at - bufferAt_);
  buffer_.resize(static_cast<size_t>(kBuffer));
  const int64_t got = readAt(fd_, buffer_.data(), std::min(kBuffer, size_ - at), begin_ + at);
  bufferAt_ = at;
  buffered_ = std::max<int64_t>(got, 0);
  return buffered_ >= count ? buffer_.data() : nullptr;
}

bool OggPageReader::pageAt(int64_t at, OggPage& page) {
  const uint8_t* header = bytesAt(at, OggPage::kHeader);
  if (!header || std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) return false;
  const int segments = header[26];
  const uint8_t* lacing = bytesAt(at, OggPage::kHeader + segments);
  if (!lacing) return false;
  int64_t bytes = OggPage::kHeader + segments;
  for (int i = 0; i < segments; ++i) bytes += lacing[OggPage::kHeader + i];
  const uint8_t* whole = bytesAt(at, bytes);
  if (!whole) return false;
  if (pageCrc(whole, bytes) != littleEndian(whole + 22, 4)) {
    falseBytes_ += bytes;
    return false;
  }
  page.bytes = bytes;
  page.data = whole;
  return true;
}

int64_t OggPageReader::nextPage(int64_t from) {
  constexpr int64_t kChunk = OggPage::kLargest;
  // Bytes made to look like page headers, each claiming up to 64 KB, could make the reader check far more than the
  // file holds: it looks out no more after so many bytes of false pages.
  constexpr int64_t kMostFalseBytes = int64_t{32} << 20;
  OggPage page;
  for (int64_t at = std::max<int64_t>(from, 0); at + OggPage::kHeader <= size_ && falseBytes_ <= kMostFalseBytes;) {
    const int64_t count = std::min(kChunk, size_ - at);
    const uint8_t* bytes = bytesAt(at, count);
    if (!bytes) return -1;
    const uint8_t* found = std::search(bytes, bytes + count, "OggS", "OggS" + 4);
    if (found == bytes + count) {
      at += count - 3;  // a pattern may begin in the last three bytes
      continue;
    }
    const int64_t candidate = at + (found - bytes);
    if (pageAt(candidate, page)) return candidate;
    at = candidate + 1;
  }
  return -1;
}

int64_t vorbisSoundOnOnePage(OggPageReader& pages) {
  constexpr int64_t kLookedThrough = int64_t{1} << 20;
  constexpr int kHeaderPackets = 3;
  bool found = false;
  uint32_t serial = 0;
  int packets = 0;  // of the stream, ended
  OggPage page;
  for (int64_t at = 0; at < kLookedThrough && pages.pageAt(at, page); at += page.bytes) {
    if (!found && (page.flags() & OggPage::kBeginsStream) && page.bodyBegins("\x01vorbis", 7)) {
      found = true;
      serial = page.serial();
    }
    if (!found || page.serial() != serial) continue;
    for (int i = 0; i < page.segments(); ++i) packets += page.lacing(i) < 255 ? 1 : 0;
    if (packets > kHeaderPackets) return page.flags() & OggPage::kEndsStream ? page.granule() : -1;
  }
  return -1;
}

}  // namespace Platform
