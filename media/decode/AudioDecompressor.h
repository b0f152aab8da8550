#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "media/audio/WaveFormatEx.h"
#include "system/DataBuffer.h"

namespace Platform {
class AvAudioDecoder;
}

namespace Media {

// Turns the compressed audio of an AVI stream into 16-bit PCM. The reader stores the stream's format in
// sourceFormat, fills destinationFormat (PCM with the same channels and rate), calls open, then feeds chunks with
// insertSourceData and decode and hands out the PCM that pending counts: the last pending bytes of the
// destination's used length. The codecs are FFmpeg's decoders for the format tag, tried by priority.
class AudioDecompressor {
 public:
  // The two buffers of a conversion and how much of each it used.
  struct StreamHeader {
    uint8_t* source = nullptr;
    uint32_t sourceLength = 0;  // valid bytes waiting in the source buffer
    uint32_t sourceLengthUsed = 0;
    uint8_t* destination = nullptr;
    uint32_t destinationLength = 0;
    uint32_t destinationLengthUsed = 0;
  };

  System::DataBuffer sourceFormat;  // the WAVEFORMATEX as the file stores it
  WaveFormatEx destinationFormat;
  const void* driver = nullptr;  // the codec of the open conversion
  std::unique_ptr<Platform::AvAudioDecoder> stream;
  StreamHeader header;
  bool prepared = false;
  System::DataBuffer sourceBuffer;
  System::DataBuffer destinationBuffer;
  uint32_t pending = 0;

  AudioDecompressor();
  ~AudioDecompressor();
  AudioDecompressor(const AudioDecompressor&) = delete;
  AudioDecompressor& operator=(const AudioDecompressor&) = delete;

  // Fills the process-wide table of codecs per compressed format tag; later calls change nothing.
  static void enumerateDrivers();
  // The table's codecs for a tag, by ascending priority number.
  static std::map<uint32_t, const void*> getDrivers(uint16_t formatTag);

  // Opens a conversion with the first codec of the source's tag that takes it; false when none does (PCM and
  // float streams never reach the table).
  bool open();
  // Appends bytes of the stream after those waiting; more than the source buffer holds raises
  // "not enough source buffer.".
  void insertSourceData(const void* data, uint32_t size);
  // Converts what the source buffer holds; the bytes of a partial block stay at its front.
  void decode();
  // For a jump to another place in the stream: no waiting source bytes, no pending PCM, and the codec forgets
  // what it held from the old place.
  void resetSource();

 private:
  void closeStream();
};

}  // namespace Media
