#pragma once

#include <cstdint>
#include <string>

namespace Cache {

// 64-bit FNV-1a over bytes, continuing from a hash value.
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

inline uint64_t fnv1a(const uint8_t* bytes, size_t count, uint64_t hash = kFnvOffset) {
  for (size_t i = 0; i < count; ++i) {
    hash ^= bytes[i];
    hash *= kFnvPrime;
  }
  return hash;
}

// The hash of a path: FNV-1a over its UTF-16 code units as little-endian bytes.
inline uint64_t hashPath(const std::wstring& path) {
  uint64_t hash = kFnvOffset;
  auto unit = [&hash](uint32_t u) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)};
    hash = fnv1a(bytes, 2, hash);
  };
  for (wchar_t c : path) {
    const auto code = static_cast<uint32_t>(c);
    if (code > 0xFFFF && code <= 0x10FFFF) {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code & 0xFFFF);
    }
  }
  return hash;
}

// The hash of an index: FNV-1a over its sign-extended 64-bit value in little-endian byte order.
inline uint64_t hashIndex(int64_t index) {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(index) >> (8 * i));
  return fnv1a(bytes, 8);
}

// A key of the media caches: a source path and an index (a block of one second, a frame; 0 for a still image).
// A scene source's path is "*" followed by its id.
struct SourceKey {
  std::wstring path;
  int32_t index = 0;

  bool operator==(const SourceKey& other) const { return index == other.index && path == other.path; }
};

struct AudioCacheKey : SourceKey {};
struct ImageCacheKey : SourceKey {};

struct SourceKeyHash {
  size_t operator()(const SourceKey& key) const {
    return static_cast<size_t>(hashIndex(key.index) ^ hashPath(key.path));
  }
};

// The export's frame-number keys: FNV-1a over the four little-endian bytes.
struct FrameNumberHash {
  size_t operator()(int32_t frame) const {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(frame) >> (8 * i));
    return static_cast<size_t>(fnv1a(bytes, 4));
  }
};

}  // namespace Cache
