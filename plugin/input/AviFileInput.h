#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/decode/AudioDecompressor.h"
#include "media/decode/BitmapInfoHeader.h"
#include "media/decode/VideoDecompressor.h"
#include "plugin/input/InputFile.h"
#include "system/AlignedBuffer.h"
#include "system/DataBuffer.h"
#include "system/File.h"

namespace Plugin {

// An opened AVI file: an index of its video and audio chunks read once at open, a read handle per medium, and
// the decompressors that turn the chunks into bitmaps and PCM. Frame reads decode on from the last decoded frame
// when they can, else from the nearest key frame before; sequential audio blocks continue the audio decoder's
// stream without a seek.
//
// Frame n is the n-th picture in the codec's output order. A file stores one chunk per frame, the pictures in
// the order they are decoded; a codec that reorders them (B-frames) gives each some chunks later, and the pictures
// it still holds when the chunks end. A chunk without data is a frame the writer left without a picture: it
// shows the picture before it (before the first picture, the first).
class AviFileInput : public InputFile {
 public:
  struct VideoEntry {
    uint64_t position;  // file position of the chunk's data
    uint32_t size;
    uint8_t notKeyFrame;
  };
  struct AudioEntry {
    uint64_t storedBefore;  // bytes of the stream before this chunk
    uint64_t position;
    uint32_t size;
  };

  // The parse of one open: a third read handle, the ranges being walked, the index positions found in the super
  // indexes and the chunk prefixes of the two streams.
  class FileParse {
   public:
    struct Range {
      uint64_t start = 0;
      uint64_t size = 0;
      uint64_t cursor = 0;
      uint64_t end() const { return start + size; }
    };

    explicit FileParse(AviFileInput& input);
    // Parses the file into the input; throws on anything it cannot read.
    void open(const std::wstring& path);

    // The next chunk (or list of the type) named code inside the range, from the range's cursor on.
    bool findChunk(uint32_t code, Range& inside, Range& found);
    void getVideoStreamHeader(Range& strl, uint32_t prefix);
    void getAudioStreamHeader(Range& strl, uint32_t prefix);
    // Adds the standard-index positions of the stream's super index; returns the capacity hint.
    uint64_t readSuperIndex(Range& strl);
    void readStandardIndex();
    void readOldIndex(const Range& idx1);
    void scanMoviList();

    System::File file;
    Range body;
    Range hdrl;
    Range strl;
    Range movi;
    Range chunk;
    bool odml = false;
    std::vector<uint64_t> indexPositions;
    uint16_t videoPrefix = 0xFFFF;
    uint16_t audioPrefix = 0xFFFF;
    uint64_t videoHint = 0;
    uint64_t audioHint = 0;
    uint64_t fileSize = 0;
    AviFileInput& input;

   private:
    void read(uint64_t position, void* data, size_t size);
    // The stream list's format chunk; false (a size too large is logged at place) when it cannot be used.
    bool findStreamFormat(const Range& strl, Range& strf, const char* place);
    void finishAudioCount(uint64_t total);
  };

  AviFileInput();
  ~AviFileInput() override;

  // Parses the file and prepares the decompressors; false when the file offers nothing the reader can serve
  // (the reason is logged).
  bool open(const std::wstring& path);
  // Opens a decompressor for the video stream and decides the pixel format; false when none fits.
  bool openVideoDecompressor();
  bool openAudioDecompressor();

  std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;
  std::shared_ptr<Media::AudioBlockBuffer> readAudio(int32_t block) override;

  System::File videoFile;
  System::File audioFile;
  std::vector<VideoEntry> videoIndex;
  std::vector<AudioEntry> audioIndex;
  Media::VideoDecompressor videoDecompressor;
  Media::AudioDecompressor audioDecompressor;
  bool useVideoDecompressor = false;
  bool useAudioDecompressor = false;
  Media::BitmapInfoHeader outputHeader;  // the frames as read, when no decompressor is used
  uint32_t handler = 0;
  bool topDown = false;  // uncompressed RGB frames stored with the first row first
  int32_t lastDecodedFrame = -256;
  // Frames decoded by all reads so far (the cost of seeking is visible to tests).
  uint64_t decodedFrames = 0;

  uint32_t storedBlockSize = 0;
  int64_t computedSampleCount = 0;
  int64_t headerSampleCount = 0;
  uint32_t headerRate = 0;
  uint32_t headerScale = 0;
  size_t currentChunk = 0;
  uint64_t chunkOffset = 0;
  int32_t lastAudioBlock = -256;
  // The audio as handed out (the stream's own PCM or float, or the decoder's 16-bit PCM).
  int32_t outputTag = 0;
  int32_t outputBits = 0;

 private:
  // Where the codec is in the chunks: the chunk to send next, and the number of the picture to come out next once
  // the anchor (the first picture whose number is known) has come out.
  struct DecodeRun {
    bool valid = false;
    bool ended = false;           // the codec was told that the data has ended
    int32_t start = 0;            // the chunk decoding started at
    int32_t nextChunk = 0;
    int32_t anchorChunk = 0;      // the anchor is the first picture coded at or after this chunk ...
    bool anchorExact = false;     // ... or the one coded in it
    int32_t anchorPicture = 0;
    int32_t nextPicture = -1;     // -1 until the anchor came out
    int32_t shownPicture = -1;    // the picture in the decompressor's output buffer
  };

  // The chunk whose picture frame shows: the last chunk with data at or before it, else the first after it; -1
  // when no chunk has data.
  int32_t pictureChunk(int32_t frame, int32_t count) const;
  // The last key frame with data at or before chunk, -1 when there is none.
  int32_t keyFrameBefore(int32_t chunk) const;
  // Puts the picture of chunk into the video decompressor's output buffer (at the data's end: the last picture).
  void decodePicture(int32_t chunk, int32_t count, System::AlignedBuffer& data);
  // Takes out the pictures the codec has ready, up to the wanted one; whether that one came.
  bool receivePictures(int32_t wanted);

  std::vector<int32_t> chunkPictures_;    // per chunk: the chunks with data before it, the number of its picture
  std::vector<int16_t> leadingPictures_;  // per key frame: pictures coded after it and shown before it (-1 unknown)
  int32_t firstPictureChunk_ = -1;
  bool pictureSeen_ = false;  // the codec gave a picture, so it knows whether it reorders
  DecodeRun run_;
  System::DataBuffer chunkData_;  // a compressed audio chunk on its way to the decoder
};

}  // namespace Plugin
