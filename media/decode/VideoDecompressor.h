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
// in its order of preference, then decodes every frame from the last key frame up to the wanted one. The
// decoded frame is in outputBuffer, described by outputFormat (RGB bottom row first, YUY2 top row first). YUV
// pictures become RGB by the matrix of the YUV uploads (pictureMatrix), read at each frame.
class VideoDecompressor {
 public:
  System::DataBuffer sourceFormat;  // the BITMAPINFOHEADER as the file stores it, with the bytes after it
  BitmapInfoHeader outputFormat;
  System::DataBuffer outputBuffer;
  std::unique_ptr<Platform::AvVideoDecoder> codec;
  bool started = false;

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
  // Decodes one frame into outputBuffer; false when the codec refuses it (or nothing was begun).
  bool decode(const void* data, int32_t size, bool notKeyFrame);
  void close();

 private:
  void abandonCodec();
};

}  // namespace Media
