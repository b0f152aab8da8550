#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/av/YuvMatrix.h"

namespace Platform {

// A compressed-video decompressor with an FFmpeg decoder chosen by FourCC, as a RIFF (AVI) file names it in its
// stream handler or in the BITMAPINFOHEADER of its format. It decodes one frame per call, synchronously, into a
// device-independent bitmap: 'YUY2' at 16 bits (top row first) or uncompressed RGB at 24 or 32 bits (bottom row
// first), each row padded to 4 bytes.
class AvVideoDecoder {
 public:
  // Result codes of decode (the codec error numbers).
  static constexpr int kOk = 0;
  static constexpr int kError = -100;
  static constexpr int kBadFormat = -2;
  static constexpr int kMemory = -3;

  static constexpr uint32_t kYuy2 = 0x32595559;  // 'YUY2'

  AvVideoDecoder();
  ~AvVideoDecoder();
  AvVideoDecoder(const AvVideoDecoder&) = delete;
  AvVideoDecoder& operator=(const AvVideoDecoder&) = delete;

  // Picks the decoder for a FourCC (ASCII case ignored); false when FFmpeg has none.
  bool open(uint32_t fourcc);
  // Picks a decoder for a stored format (its compression code).
  bool locate(const uint8_t* format, size_t size);
  bool isOpen() const;
  void close();

  // Whether the picked decoder turns the stored format (BITMAPINFOHEADER and the bytes after it) into the
  // output: compression 0 or 'YUY2'; bits 24 or 32 for RGB, 16 for YUY2. YUY2 is refused for pictures that are
  // RGB by nature, which would lose their alpha.
  bool query(const uint8_t* format, size_t size, uint32_t outputCompression, int outputBits);
  // Sets the decoder up for the format and output; a later begin replaces it.
  bool begin(const uint8_t* format, size_t size, uint32_t outputCompression, int outputBits);
  void end();
  bool isStarted() const;
  // Decodes one frame into output (outputSize bytes, at least the output image size). A decoder that holds the
  // picture back (a frame it reorders) leaves output unchanged and answers kOk.
  int decode(const uint8_t* data, size_t size, bool keyFrame, uint8_t* output, size_t outputSize);
  // The matrix by which the frames decoded from now on turn YUV pictures into RGB (BT.601 until set).
  void setYuvMatrix(YuvMatrix matrix);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform
