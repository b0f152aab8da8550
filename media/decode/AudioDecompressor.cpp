/*
 * Decodes compressed audio with codecs from a table shared by the whole process, keyed by format
 * tag and then by priority. enumerateDrivers fills the table once. open reads the tag from
 * sourceFormat, sizes both buffers from destinationFormat and keeps the first codec, in ascending
 * priority order, that accepts the stream. insertSourceData appends bytes and decode converts
 * them, setting pending and moving unconsumed bytes to the front. After a codec throws, decode
 * does nothing until open succeeds again.
 */
#include "media/decode/AudioDecompressor.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/av/AvAudioDecoder.h"
#include "system/Exception.h"
#include "system/StructuredException.h"

namespace Media {
namespace {

// Format tag -> priority -> codec; filled once, lives until the process ends.
struct DriverTable {
  std::mutex mutex;
  bool filled = false;
  std::unordered_map<uint16_t, std::map<uint32_t, const void*>> drivers;
};

DriverTable& driverTable() {
  // The table is never deleted, so it stays usable during static destruction, and a function-local
  // static is created only once even when threads race.
  static DriverTable* table = new DriverTable;
  return *table;
}

}  // namespace

AudioDecompressor::AudioDecompressor() = default;

AudioDecompressor::~AudioDecompressor() {
  closeStream();
  destinationBuffer.freeMemory();
  sourceBuffer.freeMemory();
  sourceFormat.freeMemory();
}

void AudioDecompressor::enumerateDrivers() {
  DriverTable& table = driverTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  if (table.filled) return;
  for (const auto& codec : Platform::AvAudioDecoder::enumerate())
    table.drivers[codec.formatTag][codec.priority] = codec.id;
  table.filled = true;
}

std::map<uint32_t, const void*> AudioDecompressor::getDrivers(uint16_t formatTag) {
  DriverTable& table = driverTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.drivers.find(formatTag);
  // The map is returned by value, so the caller iterates its own copy without holding the lock.
  return found == table.drivers.end() ? std::map<uint32_t, const void*>{} : found->second;
}

void AudioDecompressor::closeStream() {
  prepared = false;
  stream.reset();
  driver = nullptr;
}

bool AudioDecompressor::open() {
  closeStream();
  // Fewer than 16 bytes cannot hold the fixed WAVEFORMATEX fields, so no tag is read.
  if (sourceFormat.size < 16) return false;
  uint16_t tag = 0;
  // memcpy reads the tag from the first two bytes without assuming alignment.
  std::memcpy(&tag, sourceFormat.data, sizeof(tag));
  std::map<uint32_t, const void*> drivers = getDrivers(tag);
  if (drivers.empty()) return false;

  // Two seconds of PCM on each side.
  uint32_t bytes = 2 * destinationFormat.avgBytesPerSec;
  // For example, 44100 Hz stereo 16-bit gives avgBytesPerSec 176400, which makes each buffer
  // 352800 bytes.
  sourceBuffer.allocMemory(bytes);
  destinationBuffer.allocMemory(bytes);
  for (const auto& [priority, codec] : drivers) {
    auto candidate = std::make_unique<Platform::AvAudioDecoder>();
    // A codec that refuses is destroyed with candidate at the end of its iteration, and the next
    // priority is tried.
    if (!candidate->open(codec, sourceFormat.data, sourceFormat.size, destinationFormat.channels,
                         static_cast<int>(destinationFormat.samplesPerSec)))
      continue;
    driver = codec;
    stream = std::move(candidate);
    header = StreamHeader{sourceBuffer.data, 0, 0, destinationBuffer.data, destinationBuffer.size, 0};
    prepared = true;
    pending = 0;
    return true;
  }
  return false;
}

void AudioDecompressor::insertSourceData(const void* data, uint32_t size) {
  // The sum is taken in 64 bits so the check cannot wrap, and a refused chunk leaves the buffer
  // unchanged.
  if (uint64_t{header.sourceLength} + size > sourceBuffer.size)
    throw System::Exception::fromMessage("Media::AudioDecompressor::insertSourceData", "not enough source buffer.");
  std::memcpy(sourceBuffer.data + header.sourceLength, data, size);
  header.sourceLength += size;
}

void AudioDecompressor::decode() {
  // Without an open conversion nothing changes, and that includes pending.
  if (!prepared) return;
  header.sourceLengthUsed = 0;
  header.destinationLengthUsed = 0;
  // pending is cleared before converting, so a throw leaves no stale count.
  pending = 0;
  int result = 0;
  try {
    result = System::Exception::guardedCall("acmStreamConvert", "Media::AudioDecompressor::decode", [&] {
      return stream->convert(header.source, header.sourceLength, header.sourceLengthUsed, header.destination,
                             header.destinationLength, header.destinationLengthUsed);
    });
  } catch (...) {
    // The codec stopped in the middle of its work: its state cannot be trusted, not even to free it.
    (void)stream.release();
    prepared = false;
    throw;
  }
  // On a codec error the source bytes stay waiting and pending stays 0.
  if (result != 0)
    throw System::Exception::fromFormat("Media::AudioDecompressor::decode", "acmStreamConvert failed.",
                                        L"MMRESULT = %d", result);
  pending = header.destinationLengthUsed;
  uint32_t left = header.sourceLength - header.sourceLengthUsed;
  // For example, 1000 waiting bytes with 768 used leave 232 bytes moved to the front; memmove is
  // used because the ranges overlap.
  if (left && header.sourceLengthUsed) std::memmove(header.source, header.source + header.sourceLengthUsed, left);
  header.sourceLength = left;
}

void AudioDecompressor::resetSource() {
  header.sourceLength = 0;
  pending = 0;
  // The buffers and the codec stay open; only what they hold is dropped.
  if (stream) stream->reset();
}

}  // namespace Media
