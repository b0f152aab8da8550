#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// A compressed-audio conversion to 16-bit PCM with an FFmpeg decoder, chosen by the WAVE format tag that a RIFF
// (AVI or WAV) file stores. It works like a codec stream: the caller hands in bytes of the compressed stream and
// a room for PCM; the decoder takes whole blocks (or whole frames, for the tags whose bitstream has frame
// headers) while their PCM fits, and tells how much it took and wrote. A partial block at the end of the input
// is not taken.
class AvAudioDecoder {
 public:
  struct Codec {
    uint16_t formatTag;
    uint32_t priority;  // 1 is the preferred decoder of its tag
    const void* id;     // the decoder, for open()
    std::string name;
  };

  // Result codes of convert (the codec-stream error numbers).
  static constexpr int kOk = 0;
  static constexpr int kError = 1;
  static constexpr int kNoMemory = 7;
  static constexpr int kNotPossible = 512;

  // Every FFmpeg audio decoder for a compressed WAVE tag (PCM 1 and float 3 are left out), in the order
  // FFmpeg prefers them per tag.
  static std::vector<Codec> enumerate();

  AvAudioDecoder();
  ~AvAudioDecoder();
  AvAudioDecoder(const AvAudioDecoder&) = delete;
  AvAudioDecoder& operator=(const AvAudioDecoder&) = delete;

  // waveFormat: the WAVEFORMATEX bytes as stored (18 bytes and the extra bytes it counts). The decoder keeps the
  // stream's channel count and rate; a conversion that would change them is refused, as is a stream whose
  // blocks cannot be told apart.
  bool open(const void* codecId, const uint8_t* waveFormat, size_t size, int channels, int sampleRate);
  void close();
  bool isOpen() const;
  // Converts from the front of source; sourceUsed and destinationUsed say how much was taken and written.
  int convert(const uint8_t* source, uint32_t sourceLength, uint32_t& sourceUsed, uint8_t* destination,
              uint32_t destinationLength, uint32_t& destinationUsed);
  // Forgets the decoder's state and any PCM it still held, for a new place in the stream.
  void reset();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform
