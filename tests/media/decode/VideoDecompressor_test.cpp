#include "media/decode/VideoDecompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "media/gpu/ImageBuffer.h"
#include "support/MediaTool.h"
#include "support/RiffFile.h"
#include "support/TestEnv.h"

using Media::fourCC;
using Media::VideoDecompressor;

namespace {

void storeFormat(VideoDecompressor& d, const std::string& format) {
  d.sourceFormat.allocMemory(static_cast<uint32_t>(format.size()));
  std::memcpy(d.sourceFormat.data, format.data(), format.size());
}

bool decodeChunk(VideoDecompressor& d, const kvtest::RiffStream& stream, size_t n) {
  return d.decode(stream.chunks[n].data(), static_cast<int32_t>(stream.chunks[n].size()), !stream.keyFrames[n]);
}

}  // namespace

TEST(VideoDecompressor, DecodesMjpegAviFramesToTheOutputsTheReaderTries) {
  kvtest::TempDir dir;
  std::string path = dir.file("ramp.avi");
  // Luma: 16 + 4 per row + 20 per frame.
  ASSERT_TRUE(
      kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=32x24:r=25:d=0.2", "-vf",
                      "format=yuv420p,geq=lum='16+4*Y+20*N':cb=128:cr=128", "-c:v", "mjpeg", "-q:v", "1", path}));
  auto streams = kvtest::readRiff(path);
  ASSERT_EQ(streams.size(), 1u);
  const kvtest::RiffStream& video = streams[0];

  VideoDecompressor d;
  storeFormat(d, video.format);
  EXPECT_FALSE(d.decode(video.chunks[0].data(), 10, false));  // nothing begun
  ASSERT_TRUE(d.openCodec(video.handler));
  ASSERT_TRUE(d.begin(fourCC('Y', 'U', 'Y', '2'), 16));
  EXPECT_EQ(d.outputFormat.biSize, 40u);
  EXPECT_EQ(d.outputFormat.biWidth, 32);
  EXPECT_EQ(d.outputFormat.biHeight, 24);
  EXPECT_EQ(d.outputFormat.biPlanes, 1);
  EXPECT_EQ(d.outputFormat.biBitCount, 16);
  EXPECT_EQ(d.outputFormat.biSizeImage, 24u * 64);
  for (size_t n = 0; n < video.chunks.size(); ++n) {
    ASSERT_TRUE(decodeChunk(d, video, n)) << n;
    uint32_t stored = 0;
    std::memcpy(&stored, d.sourceFormat.data + 20, 4);
    EXPECT_EQ(stored, video.chunks[n].size());
    EXPECT_NEAR(d.outputBuffer.data[5 * 64], 16 + 20 + 20 * static_cast<int>(n), 3) << n;  // row 5 of the YUY2 frame
  }

  // bits 0 takes the source's (24): a bottom-up DIB that the image's own conversion turns the right way up.
  ASSERT_TRUE(d.locateCodec());
  ASSERT_TRUE(d.begin(0, 0));
  EXPECT_EQ(d.outputFormat.biBitCount, 24);
  EXPECT_EQ(d.outputFormat.biSizeImage, 24u * 96);
  ASSERT_TRUE(decodeChunk(d, video, 0));
  auto image = Media::ImageBuffer::create(88, 32, 24);
  image->copyFromBitmap(d.outputFormat, d.outputBuffer.data);
  auto grey = [](int y) { return (y - 16) * 255 / 219; };
  EXPECT_NEAR(image->row(0)[0], grey(16), 4);
  EXPECT_NEAR(image->row(23)[0], grey(16 + 4 * 23), 4);

  // A damaged frame is refused, not decoded into garbage or a crash.
  std::string broken = video.chunks[1];
  std::memset(broken.data() + 2, 0xFF, broken.size() - 2);
  EXPECT_FALSE(d.decode(broken.data(), static_cast<int32_t>(broken.size()), false));
  EXPECT_TRUE(decodeChunk(d, video, 2));

  d.close();
  EXPECT_FALSE(d.codec);
  EXPECT_FALSE(decodeChunk(d, video, 0));
}

TEST(VideoDecompressor, OutputSizeAndRefusals) {
  Media::BitmapInfoHeader header;
  header.biSize = 40;
  header.biWidth = 3;
  header.biHeight = 2;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = fourCC('M', 'J', 'P', 'G');
  VideoDecompressor d;
  storeFormat(d, std::string(reinterpret_cast<const char*>(&header), sizeof(header)));
  EXPECT_FALSE(d.openCodec(fourCC('K', 'V', '0', '0')));
  ASSERT_TRUE(d.locateCodec());
  ASSERT_TRUE(d.begin(0, 24));
  EXPECT_EQ(d.outputFormat.biSizeImage, 24u);  // 2 rows of 9 bytes padded to 12
  EXPECT_FALSE(d.begin(fourCC('Y', 'V', '1', '2'), 12));
  EXPECT_FALSE(d.started);
}

// A codec that reorders pictures (B-frames) holds the first ones back: decode then takes the data and gives no
// picture, and the pictures it still holds come out after the end of the data. Each picture comes once, in the
// tool's output order, with the tag of the chunk it was coded in.
TEST(VideoDecompressor, ReorderedPicturesComeLaterAndAtTheEnd) {
  kvtest::TempDir dir;
  std::string path = dir.file("bframes.avi");
  ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "color=s=32x24:r=25:d=0.8", "-vf",
                              "format=yuv420p,geq=lum='16+8*N':cb=128:cr=128", "-c:v", "mpeg4", "-bf", "2", "-q:v",
                              "2", path}));
  auto streams = kvtest::readRiff(path);
  ASSERT_EQ(streams.size(), 1u);
  const kvtest::RiffStream& video = streams[0];
  ASSERT_EQ(video.chunks.size(), 20u);

  VideoDecompressor d;
  storeFormat(d, video.format);
  ASSERT_TRUE(d.openCodec(video.handler));
  ASSERT_TRUE(d.begin(fourCC('Y', 'U', 'Y', '2'), 16));
  ASSERT_TRUE(decodeChunk(d, video, 0));
  EXPECT_FALSE(d.picture);  // held back, not a picture of nothing
  EXPECT_TRUE(d.reorders());

  d.restart();
  std::vector<int> luma;
  std::vector<int64_t> tags;
  auto takeOut = [&] {
    int64_t tag = -1;
    for (Media::VideoDecompressor::Output out; (out = d.receive(tag)) != Media::VideoDecompressor::Output::kNone;) {
      ASSERT_EQ(out, Media::VideoDecompressor::Output::kPicture);
      ASSERT_TRUE(d.keepPicture());
      luma.push_back(d.outputBuffer.data[0]);
      tags.push_back(tag);
    }
  };
  for (size_t n = 0; n < video.chunks.size(); ++n) {
    ASSERT_TRUE(d.send(video.chunks[n].data(), static_cast<int32_t>(video.chunks[n].size()), !video.keyFrames[n],
                       static_cast<int64_t>(n)));
    takeOut();
  }
  EXPECT_LT(luma.size(), video.chunks.size());
  d.endOfData();
  takeOut();
  ASSERT_EQ(luma.size(), video.chunks.size());
  for (size_t n = 0; n < luma.size(); ++n) EXPECT_NEAR(luma[n], 16 + 8 * static_cast<int>(n), 3) << n;
  // Pictures coded after the one they are shown before carry their own chunk's tag.
  EXPECT_FALSE(std::is_sorted(tags.begin(), tags.end()));
  EXPECT_EQ(std::set<int64_t>(tags.begin(), tags.end()).size(), video.chunks.size());
}
