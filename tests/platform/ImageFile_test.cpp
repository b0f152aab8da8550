/*
 * Tests the image file writer and reader. The writer encodes premultiplied or alpha-less BGRA to
 * PNG, and to JPEG at chosen qualities. The reader must return still and animated files as
 * straight 8-bit RGBA, and must refuse files that are missing, not images, truncated, or declaring
 * an oversized picture. Files are made in a temporary directory, either by the writer or by the
 * kvtest::ffmpeg helper. They are read back through readRgba, which opens, sizes and copies in one
 * step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/qt/ImageFileReader.h"
#include "platform/qt/ImageFileWriter.h"
#include "support/MediaTool.h"
#include "support/TestEnv.h"

using Platform::ImageFileReader;
using Platform::ImageFileWriter;

namespace {

std::vector<uint8_t> readRgba(const std::string& path, uint32_t& width, uint32_t& height) {
  ImageFileReader reader;
  // Any nonzero result from open or copyPixels yields an empty vector, which the tests treat as
  // failure; width and height are set only once open succeeds.
  if (reader.open(path) != 0) return {};
  width = reader.width();
  height = reader.height();
  // size_t{width} widens the value before the multiply, so the total byte count is computed in
  // size_t.
  std::vector<uint8_t> pixels(size_t{width} * height * 4);
  if (reader.copyPixels(pixels.data(), width * 4, pixels.size()) != 0) return {};
  return pixels;
}

// Copies the bytes one for one into a string, for writeFile and for comparisons.
std::string asString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(ImageFile, PngRoundTripKeepsStraightAlphaAndJpegFollowsQuality) {
  kvtest::TempDir dir;
  // Two premultiplied BGRA pixels: opaque blue, and red at half alpha.
  const uint8_t premultiplied[8] = {255, 0, 0, 255, 0, 0, 128, 128};
  // Stride 8 is two pixels of four bytes each; std::nullopt leaves the quality unset for PNG.
  auto png = ImageFileWriter::encode(premultiplied, 2, 1, 8, ImageFileWriter::PixelFormat::kPbgra32,
                                     ImageFileWriter::Container::kPng, std::nullopt);
  ASSERT_FALSE(png.empty());
  kvtest::writeFile(dir.file("a.png"), asString(png));
  uint32_t w = 0, h = 0;
  auto rgba = readRgba(dir.file("a.png"), w, h);
  ASSERT_EQ(rgba.size(), 8u);
  // Blue 255 at alpha 255 reads back as RGBA (0,0,255,255). Red 128 premultiplied at alpha 128
  // comes back as 255, so the PNG stores straight alpha.
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 4, rgba.end()), (std::vector<uint8_t>{255, 0, 0, 128}));
  // The colour type sits at byte 25: 8 signature bytes, a 4-byte length, a 4-byte chunk type, then
  // width 4, height 4 and bit depth 1.
  EXPECT_EQ(png[25], 6);  // IHDR colour type: RGBA

  // BGRX has no alpha: the PNG encoder writes RGB, whatever the unused byte holds.
  const uint8_t bgrx[8] = {10, 20, 30, 0, 40, 50, 60, 0};
  png = ImageFileWriter::encode(bgrx, 2, 1, 8, ImageFileWriter::PixelFormat::kBgr32, ImageFileWriter::Container::kPng,
                                std::nullopt);
  // Guards png[25] against a short or empty result.
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png[25], 2);  // IHDR colour type: RGB
  kvtest::writeFile(dir.file("b.png"), asString(png));
  rgba = readRgba(dir.file("b.png"), w, h);
  // BGR bytes 10,20,30 come back as RGB 30,20,10, and alpha reads as 255 although the source byte
  // was 0.
  EXPECT_EQ(rgba, (std::vector<uint8_t>{30, 20, 10, 255, 60, 50, 40, 255}));

  std::vector<uint8_t> noise(64 * 64 * 4);
  // Scrambled bytes with little repetition make the file size depend strongly on quality.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 7919) >> 3);
  auto low = ImageFileWriter::encode(noise.data(), 64, 64, 256, ImageFileWriter::PixelFormat::kBgr32,
                                     ImageFileWriter::Container::kJpeg, 0.2f);
  auto high = ImageFileWriter::encode(noise.data(), 64, 64, 256, ImageFileWriter::PixelFormat::kBgr32,
                                      ImageFileWriter::Container::kJpeg, 0.95f);
  ASSERT_FALSE(low.empty());
  // Quality 0.2 must produce fewer than half the bytes of quality 0.95.
  EXPECT_LT(low.size() * 2, high.size());
  // 0xFF 0xD8 is the JPEG start-of-image marker.
  EXPECT_EQ(low[0], 0xFF);
  EXPECT_EQ(low[1], 0xD8);
}

TEST(ImageFile, ReadsFirstFrameAsEightBitRgbaAndRefusesBadFiles) {
  kvtest::TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    uint8_t r, g, b;
    int tolerance;
  } cases[] = {
      {"still.png",
       {"-f", "lavfi", "-i", "color=c=0x3366CC:s=8x6,format=rgb24", "-frames:v", "1"},
       0x33,
       0x66,
       0xCC,
       0},
      {"deep.png",
       {"-f", "lavfi", "-i", "color=c=0x3366CC:s=8x6,format=rgb24,format=rgb48be", "-frames:v", "1"},
       0x33,
       0x66,
       0xCC,
       1},
      {"still.jpg",
       {"-f", "lavfi", "-i", "color=c=0x3366CC:s=16x16", "-frames:v", "1", "-q:v", "2"},
       0x33,
       0x66,
       0xCC,
       6},
      {"two.gif",
       {"-f", "lavfi", "-i", "color=c=red:s=8x6:r=2:d=1", "-vf", "drawbox=c=blue:t=fill:enable='gte(n,1)'"},
       255,
       0,
       0,
       8},
  };
  // Each case writes its file with the tool, then checks only the first pixel against the colour
  // within its tolerance: 0 for the 8-bit PNG, 1 for the 16-bit one, 6 for JPEG and 8 for GIF. The
  // GIF's second frame is blue, so reading red shows that the first frame was taken.
  for (const Case& c : cases) {
    std::string path = dir.file(c.name);
    std::vector<std::string> args = c.args;
    args.push_back(path);
    ASSERT_TRUE(kvtest::ffmpeg(args)) << c.name;
    uint32_t w = 0, h = 0;
    auto rgba = readRgba(path, w, h);
    ASSERT_FALSE(rgba.empty()) << c.name;
    EXPECT_NEAR(rgba[0], c.r, c.tolerance) << c.name;
    EXPECT_NEAR(rgba[1], c.g, c.tolerance) << c.name;
    EXPECT_NEAR(rgba[2], c.b, c.tolerance) << c.name;
    // Sources without alpha must read as fully opaque.
    EXPECT_EQ(rgba[3], 255) << c.name;
  }
  // Conversion in bands of rows (here two): palette and grey pictures from a decoded copy, RGBA in place. Every
  // pixel comes out as the tool decodes it.
  for (std::string format : {"pal8", "gray", "rgba"}) {
    std::string path = dir.file(format + ".png");
    ASSERT_TRUE(
        kvtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=1024x300,format=" + format, "-frames:v", "1", path}));
    // The reference is the tool's own raw RGBA decode of the same file, compared byte for byte.
    ASSERT_TRUE(kvtest::ffmpeg({"-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", path + ".rgba"}));
    uint32_t w = 0, h = 0;
    EXPECT_EQ(asString(readRgba(path, w, h)), kvtest::readFile(path + ".rgba")) << format;
  }

  ImageFileReader reader;
  // open returns distinct codes for a missing file and for a file that is not an image; the test
  // pins their exact values.
  EXPECT_EQ(static_cast<uint32_t>(reader.open(dir.file("none.png"))), 0x80070002u);
  kvtest::writeFile(dir.file("text.png"), "this is no picture");
  EXPECT_EQ(static_cast<uint32_t>(reader.open(dir.file("text.png"))), 0x8007000Du);
  std::string png = kvtest::readFile(dir.file("still.png"));
  // Half of a valid PNG: open or copyPixels must fail, so readRgba returns empty.
  kvtest::writeFile(dir.file("cut.png"), png.substr(0, png.size() / 2));
  uint32_t w = 0, h = 0;
  EXPECT_TRUE(readRgba(dir.file("cut.png"), w, h).empty());
  // Opening a resource by an identifier that does not exist returns nonzero.
  EXPECT_NE(reader.openResource("999"), 0);

  // A header that declares more than kMaxSide pixels a side: the size is known without decoding, and nothing is
  // decoded.
  kvtest::writeFile(dir.file("bomb.gif"), std::string("GIF89a\x05\x46\x38\x39\x00\x00\x00"
                                                      ",\x00\x00\x00\x00\x05\x46\x38\x39\x00\x02\x00;",
                                                      26));
  // open succeeds on the header alone and reports the declared size.
  ASSERT_EQ(reader.open(dir.file("bomb.gif")), 0);
  EXPECT_EQ(reader.width(), 17925u);
  EXPECT_EQ(reader.height(), 14648u);
  uint8_t pixel[4];  // the call claims room for every row: only the size limit refuses
  // 17925 * 4 = 71700 bytes is exactly the row stride for the declared width, so neither the
  // stride nor the buffer size is what fails.
  EXPECT_EQ(static_cast<uint32_t>(reader.copyPixels(pixel, 17925 * 4, SIZE_MAX)), 0x80070057u);
}
