/*
 * Writes RIFF data forward and tracks end_ as the length written so far. Chunk sizes and ids are
 * patched later through the payload offsets that the begin calls return. Every patch seeks back to
 * end_, so sequential writes continue where they stopped.
 */
#include "plugin/output/RiffWriter.h"

namespace Plugin {

void RiffWriter::open(const std::wstring& path) {
  file_.open(path, System::File::kWriteExclusive);
  end_ = 0;
}

void RiffWriter::close() { file_.close(); }

// The returned offset comes before the list type, so endChunk counts the 4 type bytes: a list
// opened at 0 returns 8, and its type occupies bytes 8 to 12.
int64_t RiffWriter::beginList(uint32_t type, uint32_t id) {
  const uint32_t header[2] = {id, 0};
  write(header, sizeof(header));
  const int64_t payload = end_;
  write(&type, sizeof(type));
  return payload;
}

int64_t RiffWriter::beginChunk(uint32_t id) {
  const uint32_t header[2] = {id, 0};
  write(header, sizeof(header));
  return end_;
}

// An odd size gets one pad byte that the header leaves out: size 5 writes 8 + 5 + 1 = 14 bytes,
// and the header says 5.
int64_t RiffWriter::writeChunk(uint32_t id, const void* data, uint32_t size) {
  const int64_t at = end_;
  const uint32_t header[2] = {id, size};
  write(header, sizeof(header));
  write(data, size);
  if (size & 1) {
    const uint8_t pad = 0;
    write(&pad, 1);
  }
  return at;
}

void RiffWriter::write(const void* data, size_t size) {
  if (size == 0) return;
  file_.write(data, size);
  end_ += static_cast<int64_t>(size);
}

void RiffWriter::endChunk(int64_t payload) {
  // The size counts the payload only: payload 12 and end_ 112 write 100 at offset 8.
  const uint32_t size = static_cast<uint32_t>(end_ - payload);
  writeAt(payload - 4, &size, sizeof(size));
}

// The id sits 8 bytes before the payload, ahead of the size field.
void RiffWriter::rename(int64_t payload, uint32_t id) { writeAt(payload - 8, &id, sizeof(id)); }

void RiffWriter::rewrite(int64_t position, const void* data, size_t size) { writeAt(position, data, size); }

void RiffWriter::writeAt(int64_t position, const void* data, size_t size) {
  file_.seek(position);
  file_.write(data, size);
  file_.seek(end_);
}

}  // namespace Plugin
