#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/av/AvAudioDecoder.h"
#include "platform/av/AvVideoDecoder.h"
#include "support/MediaTool.h"
#include "support/RiffFile.h"
#include "support/TestEnv.h"

using Platform::AvAudioDecoder;
using Platform::AvVideoDecoder;

namespace {

const void* decoderFor(uint16_t tag) {
  for (const auto& codec : AvAudioDecoder::enumerate())
    if (codec.formatTag == tag && codec.priority == 1) return codec.id;
  return nullptr;
}

// Feeds the stream in pieces of the given size through a room of roomBytes, the way a reader does: the bytes
// not taken stay in front of the next piece.
std::string decodeInPieces(AvAudioDecoder& decoder, const std::string& stream, size_t piece, size_t roomBytes) {
  std::string pending, pcm;
  std::vector<uint8_t> room(roomBytes);
  for (size_t at = 0;;) {
    size_t take = std::min(piece, stream.size() - at);
    pending += stream.substr(at, take);
    at += take;
    uint32_t used = 0, written = 0;
    EXPECT_EQ(decoder.convert(reinterpret_cast<const uint8_t*>(pending.data()), static_cast<uint32_t>(pending.size()),
                              used, room.data(), static_cast<uint32_t>(room.size()), written),
              AvAudioDecoder::kOk);
    pcm.append(reinterpret_cast<const char*>(room.data()), written);
    pending.erase(0, used);
    if (take == 0 && used == 0 && written == 0) break;  // nothing left but a partial block
  }
  return pcm;
}

// Where two byte strings first differ, as text, so that a failure does not print megabytes.
std::string difference(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  if (n == a.size() && n == b.size()) return "same";
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
         std::to_string(n);
}

// One frame's data in and its picture out, as a codec that does not reorder gives it.
int decodeOne(AvVideoDecoder& decoder, const uint8_t* data, size_t size, bool keyFrame, uint8_t* output,
              size_t outputSize) {
  int result = decoder.send(data, size, keyFrame, 0);
  int64_t tag = 0;
  if (result == AvVideoDecoder::kOk) result = decoder.receive(tag);
  return result == AvVideoDecoder::kOk ? decoder.convert(output, outputSize) : result;
}

}  // namespace

TEST(AvAudioDecoder, ListsCompressedTagsByPriority) {
  auto codecs = AvAudioDecoder::enumerate();
  bool adpcm = false, mp3 = false;
  for (const auto& c : codecs) {
    EXPECT_NE(c.formatTag, 1);
    EXPECT_NE(c.formatTag, 3);
    EXPECT_GE(c.priority, 1u);
    adpcm |= c.formatTag == 0x0002 && c.priority == 1;
    mp3 |= c.formatTag == 0x0055 && c.priority == 1;
  }
  EXPECT_TRUE(adpcm);
  EXPECT_TRUE(mp3);
}

TEST(AvAudioDecoder, BlocksAndFramesMatchTheToolsDecodeWhateverThePieces) {
  kvtest::TempDir dir;
  struct Case {
    const char* name;
    const char* codec;
    uint16_t tag;
  } cases[] = {{"adpcm.wav", "adpcm_ms", 0x0002}, {"mp3.wav", "libmp3lame", 0x0055}};
  for (const Case& c : cases) {
    std::string path = dir.file(c.name);
    ASSERT_TRUE(kvtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=440:r=44100:d=1", "-ac", "2", "-c:a", c.codec, path}));
    ASSERT_TRUE(kvtest::ffmpeg({"-i", path, "-f", "s16le", dir.file("expected.raw")}));
    std::string expected = kvtest::readFile(dir.file("expected.raw"));
    auto streams = kvtest::readRiff(path);
    ASSERT_EQ(streams.size(), 1u);
    ASSERT_EQ(streams[0].chunks.size(), 1u);
    const std::string& format = streams[0].format;
    const std::string& data = streams[0].chunks[0];

    AvAudioDecoder decoder;
    ASSERT_TRUE(
        decoder.open(decoderFor(c.tag), reinterpret_cast<const uint8_t*>(format.data()), format.size(), 2, 44100))
        << c.name;
    EXPECT_EQ(difference(decodeInPieces(decoder, data, 1000, 2 * 176400), expected), "same") << c.name;
    // Small pieces, and a room smaller than what they decode to.
    decoder.reset();
    EXPECT_EQ(difference(decodeInPieces(decoder, data, 333, 3000), expected), "same") << c.name;

    // A piece that ends inside a block or frame leaves that part untaken.
    decoder.reset();
    std::vector<uint8_t> room(2 * 176400);
    uint32_t used = 0, written = 0;
    ASSERT_EQ(decoder.convert(reinterpret_cast<const uint8_t*>(data.data()), 1500, used, room.data(),
                              static_cast<uint32_t>(room.size()), written),
              AvAudioDecoder::kOk);
    EXPECT_GT(used, 0u) << c.name;
    EXPECT_LT(used, 1500u) << c.name;
    EXPECT_GT(written, 0u) << c.name;

    // A conversion that would change the channel count is refused.
    EXPECT_FALSE(
        decoder.open(decoderFor(c.tag), reinterpret_cast<const uint8_t*>(format.data()), format.size(), 1, 44100));
  }
}

TEST(AvVideoDecoder, DecodesMjpegToYuy2AndBottomUpRgb) {
  kvtest::TempDir dir;
  std::string path = dir.file("ramp.avi");
  // Luma rises by 4 per row and by 20 per frame.
  ASSERT_TRUE(
      kvtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=32x24:r=25:d=0.2", "-vf",
                      "format=yuv420p,geq=lum='16+4*Y+20*N':cb=128:cr=128", "-c:v", "mjpeg", "-q:v", "1", path}));
  auto streams = kvtest::readRiff(path);
  ASSERT_EQ(streams.size(), 1u);
  const kvtest::RiffStream& video = streams[0];
  ASSERT_EQ(video.chunks.size(), 5u);
  const auto* format = reinterpret_cast<const uint8_t*>(video.format.data());

  AvVideoDecoder decoder;
  EXPECT_EQ(decodeOne(decoder, nullptr, 0, true, nullptr, 0), AvVideoDecoder::kError);
  EXPECT_FALSE(decoder.open(0x44434241));  // 'ABCD'
  ASSERT_TRUE(decoder.open(0x67706A6D));   // 'mjpg': case is ignored
  ASSERT_TRUE(decoder.begin(format, video.format.size(), AvVideoDecoder::kYuy2, 16));
  std::vector<uint8_t> out(32 * 2 * 24);
  for (size_t n = 0; n < video.chunks.size(); ++n) {
    const std::string& chunk = video.chunks[n];
    ASSERT_EQ(decodeOne(decoder, reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), video.keyFrames[n],
                             out.data(), out.size()),
              AvVideoDecoder::kOk);
    EXPECT_NEAR(out[0], 16 + 20 * n, 3) << n;             // row 0
    EXPECT_NEAR(out[10 * 64], 16 + 40 + 20 * n, 3) << n;  // row 10
  }

  // 24-bit RGB: rows of 96 bytes, bottom row first.
  ASSERT_TRUE(decoder.locate(format, video.format.size()));
  ASSERT_TRUE(decoder.begin(format, video.format.size(), 0, 24));
  std::vector<uint8_t> rgb(96 * 24);
  ASSERT_EQ(decodeOne(decoder, reinterpret_cast<const uint8_t*>(video.chunks[0].data()), video.chunks[0].size(), true,
                           rgb.data(), rgb.size()),
            AvVideoDecoder::kOk);
  auto grey = [](int y) { return (y - 16) * 255 / 219; };
  EXPECT_NEAR(rgb[0], grey(16 + 4 * 23), 4);  // the picture's last row
  EXPECT_NEAR(rgb[23 * 96], grey(16), 4);     // the picture's first row
  EXPECT_FALSE(decoder.query(format, video.format.size(), 0, 8));

  // A PNG stream is RGB by nature: YUY2 is refused, 32-bit RGB is not.
  AvVideoDecoder png;
  ASSERT_TRUE(png.open(0x474E504D));  // 'MPNG'
  EXPECT_FALSE(png.query(format, video.format.size(), AvVideoDecoder::kYuy2, 16));
  EXPECT_TRUE(png.query(format, video.format.size(), 0, 32));
}
