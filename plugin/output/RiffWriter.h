#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/File.h"

namespace Plugin {

// RIFF chunks over a file written front to back: lists and chunks are begun and written at the end, and their
// sizes, ids and fixed records patched in place afterwards. Positions are those just after a chunk's or list's
// eight-byte header (where its payload begins). Every write and seek throws the file's errors.
class RiffWriter {
 public:
  static constexpr uint32_t fourCC(const char (&id)[5]) {
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
           uint32_t(uint8_t(id[3])) << 24;
  }

  // Creates (or replaces) the file.
  void open(const std::wstring& path);
  void close();
  bool isOpen() const { return file_.isOpen(); }

  // Writes id and a zero size, then the list type; returns the position of the type word.
  int64_t beginList(uint32_t type, uint32_t id);
  // Writes id and a zero size; returns the payload's position.
  int64_t beginChunk(uint32_t id);
  // Writes a whole chunk: id, size, data and a zero pad byte after an odd size (not counted in the size).
  // Returns the position of its header.
  int64_t writeChunk(uint32_t id, const void* data, uint32_t size);
  // Appends bytes at the end.
  void write(const void* data, size_t size);
  // The size of a begun chunk or list: from its payload position to the end.
  void endChunk(int64_t payload);
  // Overwrites the id of the chunk whose payload begins at the position.
  void rename(int64_t payload, uint32_t id);
  // Overwrites bytes at a position.
  void rewrite(int64_t position, const void* data, size_t size);

  int64_t position() const { return end_; }

 private:
  void writeAt(int64_t position, const void* data, size_t size);

  System::File file_;
  int64_t end_ = 0;
};

}  // namespace Plugin
