#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/av/YuvMatrix.h"

namespace Platform {

// A compressed-video decompressor with an FFmpeg decoder chosen by FourCC, as a RIFF (AVI) file names it in its
// stream handler or in the BITMAPINFOHEADER of its format. It takes one frame's data at a time and gives the
// pictures in their output order, each into a device-independent bitmap: 'YUY2' at 16 bits (top row first) or
// uncompressed RGB at 24 or 32 bits (bottom row first), each row padded to 4 bytes. A decoder that reorders
// pictures (B-frames) gives a frame's picture only after later frames' data, or when the data has ended.
class AvVideoDecoder {
 public:
  // Result codes (the codec error numbers); kNoPicture: the data was taken, and no picture is ready yet.
  static constexpr int kOk = 0;
  static constexpr int kNoPicture = 1;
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
  // Decoding goes in steps: send takes one frame's data with a tag of the caller's; receive takes the next
  // picture out (kOk, with the tag of the data it was coded in; kNoPicture when the decoder holds it back, to come
  // out with later data or after endOfData; an error for damaged data); convert writes the picture received last
  // into output (outputSize bytes, at least the output image size).
  int send(const uint8_t* data, size_t size, bool keyFrame, int64_t tag);
  int receive(int64_t& tag);
  int convert(uint8_t* output, size_t outputSize);
  // The data has ended: receive gives the pictures the decoder still holds. The next send starts afresh.
  void endOfData();
  // Forgets the pictures held and the references, so that the next data (a key frame) starts afresh.
  void restart();
  // Whether the decoder gives pictures in another order than their data came (as far as it has seen).
  bool reorders() const;
  // The matrix by which the frames decoded from now on turn YUV pictures into RGB (BT.601 until set).
  void setYuvMatrix(YuvMatrix matrix);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Platform
