#pragma once

#include <cstdint>
#include <memory>

#include "media/decode/BitmapInfoHeader.h"
#include "system/DataBuffer.h"

namespace Platform {
class AvVideoDecoder;
}

namespace Media {

// Decodes the compressed frames of an AVI video stream into uncompressed bitmaps with an FFmpeg decoder chosen
// by FourCC. The reader stores the stream's format in sourceFormat, opens a codec (by the stream's handler,
// else by the format's compression, else locating one for the format), tries begin with the outputs it can use
// in its order of preference, then decodes every frame from a key frame up to the wanted one. The decoded frame
// is in outputBuffer, described by outputFormat (RGB bottom row first, YUY2 top row first). YUV pictures become
// RGB by the matrix of the YUV uploads (pictureMatrix), read at each frame. A codec that reorders pictures
// (B-frames) gives them in their output order, each some frames after its data: decode then gives no picture for
// the first frames, and the pictures it holds at the end come out after endOfData.
class VideoDecompressor {
 public:
  System::DataBuffer sourceFormat;  // the BITMAPINFOHEADER as the file stores it, with the bytes after it
  BitmapInfoHeader outputFormat;
  System::DataBuffer outputBuffer;
  std::unique_ptr<Platform::AvVideoDecoder> codec;
  bool started = false;
  bool picture = false;  // whether the last decode put a picture into outputBuffer

  VideoDecompressor();
  ~VideoDecompressor();
  VideoDecompressor(const VideoDecompressor&) = delete;
  VideoDecompressor& operator=(const VideoDecompressor&) = delete;

  // Opens a codec for the FourCC (ASCII case ignored); false when there is none.
  bool openCodec(uint32_t handler);
  // Opens a codec for the stored format's compression; false when there is none.
  bool locateCodec();
  // Sets up decompression to compression (0 for RGB, 'YUY2') at bits per pixel (0: the source's); false when
  // the codec refuses that output.
  bool begin(uint32_t compression, int32_t bits);
  // Decodes one frame and puts the next picture into outputBuffer; false when the codec refuses it (or nothing
  // was begun). picture tells whether a picture came (a reordering codec holds the first ones back).
  bool decode(const void* data, int32_t size, bool notKeyFrame);

  // The same in steps, for a reader that follows the pictures through the codec's reordering: send gives one
  // frame's data with a tag (false when refused); receive takes the next picture out with the tag of the data it
  // was coded in (kNone when no picture is ready); keepPicture puts the picture received last into outputBuffer.
  enum class Output { kPicture, kNone, kRefused };
  bool send(const void* data, int32_t size, bool notKeyFrame, int64_t tag);
  Output receive(int64_t& tag);
  bool keepPicture();
  // The data has ended: receive gives the pictures the codec still holds.
  void endOfData();
  // Forgets the pictures held and decoded so far: the next data is a key frame where decoding starts afresh.
  void restart();
  // Whether the codec gives pictures in another order than their data (as far as it has seen).
  bool reorders() const;
  void close();

 private:
  // A call into the codec: a processor exception in it abandons the codec and is thrown on.
  template <class Call>
  auto guarded(const char* place, Call call);
  void abandonCodec();
};

}  // namespace Media
