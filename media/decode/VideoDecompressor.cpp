/*
 * Wraps a platform video decoder behind a bitmap-header interface. A codec is opened, either by
 * FourCC or by locating one for sourceFormat. begin then computes outputFormat and starts the
 * codec, and frames go through send, receive and keepPicture, or through decode, which combines
 * them. started gates every call into the codec. Calls that can fault run through guarded, which
 * drops the codec on an exception, so later calls find nothing started.
 */
#include "media/decode/VideoDecompressor.h"

#include <cstdlib>
#include <cstring>

#include "media/decode/PictureMatrix.h"
#include "platform/av/AvVideoDecoder.h"
#include "system/StructuredException.h"

namespace Media {
namespace {

constexpr size_t kHeaderSize = sizeof(BitmapInfoHeader);
constexpr size_t kSizeImageOffset = 20;
constexpr const char* kPlace = "Media::VideoDecompressor::decode";

}  // namespace

VideoDecompressor::VideoDecompressor() = default;
VideoDecompressor::~VideoDecompressor() { close(); }

// Closes any current codec first and keeps the new one only when it opens, so a failure leaves
// codec null.
bool VideoDecompressor::openCodec(uint32_t handler) {
  close();
  auto candidate = std::make_unique<Platform::AvVideoDecoder>();
  if (!candidate->open(handler)) return false;
  codec = std::move(candidate);
  return true;
}

// The same as openCodec, except that the codec is looked up from the stored format bytes.
bool VideoDecompressor::locateCodec() {
  close();
  auto candidate = std::make_unique<Platform::AvVideoDecoder>();
  if (!candidate->locate(sourceFormat.data, sourceFormat.size)) return false;
  codec = std::move(candidate);
  return true;
}

bool VideoDecompressor::begin(uint32_t compression, int32_t bits) {
  if (!codec || sourceFormat.size < kHeaderSize) return false;
  BitmapInfoHeader source;
  std::memcpy(static_cast<void*>(&source), sourceFormat.data, kHeaderSize);
  if (bits == 0) bits = source.biBitCount;
  outputFormat = BitmapInfoHeader{};
  outputFormat.biSize = kHeaderSize;
  outputFormat.biWidth = source.biWidth;
  outputFormat.biHeight = source.biHeight;
  outputFormat.biPlanes = 1;
  outputFormat.biBitCount = static_cast<uint16_t>(bits);
  outputFormat.biCompression = compression;
  // Rows are padded to 4 bytes: width 101 at 24 bits gives 303 bytes, and (303 + 3) & ~3 = 304.
  // The height's sign only marks row order, so its magnitude sizes the image.
  uint32_t row = (static_cast<uint32_t>(source.biWidth) * static_cast<uint32_t>(bits / 8) + 3) & ~3u;
  outputFormat.biSizeImage = static_cast<uint32_t>(std::abs(int64_t{source.biHeight})) * row;

  // A started codec is ended before the new output is queried, and started and picture are cleared
  // first, so a refused query or begin leaves nothing started.
  if (started) codec->end();
  started = false;
  picture = false;
  if (!codec->query(sourceFormat.data, sourceFormat.size, compression, bits)) return false;
  started = codec->begin(sourceFormat.data, sourceFormat.size, compression, bits);
  return started;
}

// Passes the call's result back. Any exception leaving guardedCall abandons the codec before it is
// rethrown.
template <class Call>
auto VideoDecompressor::guarded(const char* place, Call call) {
  try {
    return System::Exception::guardedCall("ICSendMessage", place, call);
  } catch (...) {
    abandonCodec();
    throw;
  }
}

bool VideoDecompressor::decode(const void* data, int32_t size, bool notKeyFrame) {
  picture = false;
  if (!send(data, size, notKeyFrame, 0)) return false;
  int64_t tag = 0;
  const Output output = receive(tag);
  // No picture yet, as when a reordering codec is still filling, counts as success with picture
  // false. Only kPicture followed by a successful keepPicture sets picture.
  if (output == Output::kNone) return true;
  picture = output == Output::kPicture && keepPicture();
  return picture;
}

bool VideoDecompressor::send(const void* data, int32_t size, bool notKeyFrame, int64_t tag) {
  if (!started || size < 0) return false;
  uint32_t sizeImage = static_cast<uint32_t>(size);
  // Before each send, the data size is written into the stored header's biSizeImage field. A
  // negative size was refused above, and notKeyFrame is inverted into the key-frame flag.
  std::memcpy(sourceFormat.data + kSizeImageOffset, &sizeImage, sizeof(sizeImage));
  const int result = guarded(kPlace, [&] {
    return codec->send(static_cast<const uint8_t*>(data), static_cast<size_t>(size), !notKeyFrame, tag);
  });
  return result == Platform::AvVideoDecoder::kOk;
}

VideoDecompressor::Output VideoDecompressor::receive(int64_t& tag) {
  if (!started) return Output::kRefused;
  const int result = guarded(kPlace, [&] { return codec->receive(tag); });
  if (result == Platform::AvVideoDecoder::kNoPicture) return Output::kNone;
  return result == Platform::AvVideoDecoder::kOk ? Output::kPicture : Output::kRefused;
}

bool VideoDecompressor::keepPicture() {
  if (!started) return false;
  outputBuffer.allocMemory(outputFormat.biSizeImage);
  // The matrix is read again for every picture, so a setting change shows on the next frame.
  // outputBuffer is sized from biSizeImage as begin computed it.
  codec->setYuvMatrix(pictureMatrix(static_cast<uint32_t>(std::abs(int64_t{outputFormat.biHeight}))));
  const int result = guarded(kPlace, [&] { return codec->convert(outputBuffer.data, outputBuffer.size); });
  return result == Platform::AvVideoDecoder::kOk;
}

void VideoDecompressor::endOfData() {
  if (started) guarded(kPlace, [&] { codec->endOfData(); });
}

void VideoDecompressor::restart() {
  if (started) guarded(kPlace, [&] { codec->restart(); });
}

bool VideoDecompressor::reorders() const { return started && codec->reorders(); }

// Ends a started codec before closing it. After abandonCodec the codec is already null, so nothing
// is called.
void VideoDecompressor::close() {
  if (!codec) return;
  if (started) codec->end();
  started = false;
  codec->close();
  codec.reset();
}

void VideoDecompressor::abandonCodec() {
  // The codec stopped in the middle of its work: its state cannot be trusted, not even to free it.
  (void)codec.release();
  started = false;
}

}  // namespace Media
