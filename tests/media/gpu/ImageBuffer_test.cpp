#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/gpu/ImageBuffer.h"

namespace {

using Media::ImageBuffer;

TEST(ImageBuffer, PitchAndBlockFollowTheFormat) {
  auto a = ImageBuffer::create(87, 1, 1);
  EXPECT_EQ(a->pitch, 32u);
  EXPECT_EQ(a->pixels.size, 32u);
  auto b = ImageBuffer::create(107, 17, 2);
  EXPECT_EQ(b->pitch, 64u);
  EXPECT_EQ(b->pixels.size, 128u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b->pixels.data) % 32, 0u);
  EXPECT_EQ(ImageBuffer::getDefaultPitchSize(87, 1920), 7680u);
  EXPECT_EQ(ImageBuffer::getDefaultPitchSize(107, 1919), 3840u);
  for (int format : {65, 69}) {
    try {
      ImageBuffer::create(format, 4, 4);
      ADD_FAILURE() << format;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("image format not supported."), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("dxgi format = " + std::to_string(format)), std::string::npos);
    }
  }
  ImageBuffer noise;
  noise.format = 41;
  noise.allocate(256, 256, 1024);
  EXPECT_EQ(noise.pixels.size, 256u * 1024u);
}

// Sizes from plug-ins, scripts and files that a 32-bit size cannot hold fail as an allocation would, instead of
// wrapping to a small block that the row writers then overrun.
TEST(ImageBuffer, SizesBeyond32BitsAreRefused) {
  struct Case {
    int format;
    uint32_t width, height, pitch;
  } cases[] = {
      {87, 1u << 30, 1, 0},          // 4 x 2^30: the pitch wrapped to 0
      {10, 1u << 29, 1, 0},          // 8 x 2^29
      {107, 0x80000000u, 1, 0},      // 2 x 2^31
      {87, 0x3FFFFFF9u, 1, 0},       // one pixel past the largest pitch
      {87, 1u << 16, 1u << 16, 0},   // a pitch that fits, a block of 2^34
      {41, 1, 1u << 16, 1u << 16},   // an explicit pitch, a block of 2^32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << ": " << c.width << " x " << c.height << ", pitch " << c.pitch);
    ImageBuffer image;
    image.format = c.format;
    try {
      image.allocate(c.width, c.height, c.pitch);
      ADD_FAILURE() << "allocated " << image.pixels.size << " bytes, pitch " << image.pitch;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("System::AlignedBuffer::allocMemory"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ImageBuffer::getDefaultPitchSize(87, 0x3FFFFFF8u), 0xFFFFFFE0u);

  Media::BitmapInfoHeader h{};
  EXPECT_THROW(ImageBuffer::getBitmapInfoHeader(h, 10, 1 << 29, 1), std::runtime_error);
  EXPECT_THROW(ImageBuffer::getBitmapInfoHeader(h, 88, 0x7FFFFFFF, 1), std::runtime_error);
  EXPECT_THROW(ImageBuffer::getBitmapInfoHeader(h, 87, 1 << 16, 1 << 16), std::runtime_error);
  ImageBuffer::getBitmapInfoHeader(h, 88, 0x55555554, 1);
  EXPECT_EQ(h.biSizeImage, 0xFFFFFFFCu);
}

// An explicit pitch gets a block rounded up to 32 as the default pitch does; its size stays height x pitch.
TEST(ImageBuffer, ExplicitPitchBlocksAreRoundedUp) {
  ImageBuffer image;
  image.format = 41;
  image.allocate(3, 3, 12);
  EXPECT_EQ(image.pixels.size, 36u);
  EXPECT_EQ(image.pixels.capacity, 64u);
}

TEST(ImageBuffer, BitmapHeaders) {
  Media::BitmapInfoHeader h{};
  ImageBuffer::getBitmapInfoHeader(h, 88, 3, 2);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biSizeImage, 24u);
  ImageBuffer::getBitmapInfoHeader(h, 13, 2, 1);
  EXPECT_EQ(h.biCompression, Media::fourCC('Y', 'C', '4', '8'));
  EXPECT_EQ(h.biBitCount, 48);
  EXPECT_THROW(ImageBuffer::getBitmapInfoHeader(h, 28, 2, 1), std::runtime_error);
}

TEST(ImageBuffer, DibExchangesFlipOnlyTheBottomUpForms) {
  // 24-bit 2x2: bottom row (first in the DIB) red, top row blue.
  const uint8_t dib24[2][8] = {{0, 0, 255, 0, 0, 255, 0, 0}, {255, 0, 0, 255, 0, 0, 0, 0}};
  Media::BitmapInfoHeader h{};
  ImageBuffer::getBitmapInfoHeader(h, 88, 2, 2);
  auto image = ImageBuffer::create(88, 2, 2);
  image->copyFromBitmap(h, dib24);
  const uint8_t blue[4] = {255, 0, 0, 0}, red[4] = {0, 0, 255, 0};
  EXPECT_EQ(0, std::memcmp(image->row(0), blue, 4));
  EXPECT_EQ(0, std::memcmp(image->row(1) + 4, red, 4));
  uint8_t back[2][8] = {};
  image->copyToBitmap(h, back);
  EXPECT_EQ(0, std::memcmp(back, dib24, sizeof(back)));

  // YC48 keeps its row order; the fourth value becomes 0.
  const int16_t dib48[2][3] = {{100, -5, 7}, {200, 9, -3}};
  ImageBuffer::getBitmapInfoHeader(h, 13, 1, 2);
  auto yc = ImageBuffer::create(13, 1, 2);
  std::memset(yc->pixels.data, 0xff, yc->pixels.size);
  uint8_t dib48Rows[2][8] = {};  // rows padded to 4 bytes
  std::memcpy(dib48Rows[0], dib48[0], 6);
  std::memcpy(dib48Rows[1], dib48[1], 6);
  yc->copyFromBitmap(h, dib48Rows);
  const int16_t expected0[4] = {100, -5, 7, 0};
  EXPECT_EQ(0, std::memcmp(yc->row(0), expected0, 8));

  // A DIB whose depth does not fit the format clears the image and is left alone on writing.
  ImageBuffer::getBitmapInfoHeader(h, 87, 2, 2);
  std::memset(image->pixels.data, 0x55, image->pixels.size);
  uint8_t dib32[16] = {};
  image->copyFromBitmap(h, dib32);
  for (size_t i = 0; i < image->pixels.size; ++i) ASSERT_EQ(image->pixels.as<uint8_t>()[i], 0);
  uint8_t untouched[16];
  std::memset(untouched, 7, sizeof(untouched));
  image->copyToBitmap(h, untouched);
  EXPECT_EQ(untouched[0], 7);
}

// A plug-in's DIB header smaller than the image (in either direction) is a DIB that does not fit: reading clears
// the image, writing leaves every byte of the DIB and what follows it alone.
TEST(ImageBuffer, DibHeadersSmallerThanTheImageAreNotIndexedPast) {
  struct Case {
    int format;
    int32_t width, height;  // of the header; the image is 4 x 3
  } cases[] = {{107, 2, 3}, {88, 2, 3}, {88, 4, 2}, {87, 4, 1}, {13, 1, 3}, {13, 4, 2}, {10, 4, 2}, {11, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << ", header " << c.width << " x " << c.height);
    Media::BitmapInfoHeader h{};
    ImageBuffer::getBitmapInfoHeader(h, c.format, c.width, c.height);
    std::vector<uint8_t> dib(h.biSizeImage + 256, 0x5a);
    auto image = ImageBuffer::create(c.format, 4, 3);
    std::memset(image->pixels.data, 0x33, image->pixels.size);
    image->copyFromBitmap(h, dib.data());
    const uint8_t* pixels = image->pixels.as<uint8_t>();
    EXPECT_TRUE(std::all_of(pixels, pixels + image->pixels.size, [](uint8_t b) { return b == 0; }));
    std::memset(image->pixels.data, 0x33, image->pixels.size);
    image->copyToBitmap(h, dib.data());
    EXPECT_TRUE(std::all_of(dib.begin(), dib.end(), [](uint8_t b) { return b == 0x5a; }));
  }
}

// An image made with an explicit pitch shorter than its row: the per-pixel copies stop at the pitch, so nothing
// beyond height x pitch is written or read.
TEST(ImageBuffer, ShortExplicitPitchesBoundEveryRowCopy) {
  ImageBuffer bgrx;
  bgrx.format = 88;
  bgrx.allocate(4, 2, 8);  // room for 2 of 4 pixels per row
  ASSERT_GE(bgrx.pixels.capacity, 32u);
  std::memset(bgrx.pixels.data, 0xee, bgrx.pixels.capacity);
  Media::BitmapInfoHeader h{};
  ImageBuffer::getBitmapInfoHeader(h, 88, 4, 2);
  uint8_t dib[2][12];
  for (int i = 0; i < 24; ++i) dib[i / 12][i % 12] = uint8_t(i);
  bgrx.copyFromBitmap(h, dib);
  const uint8_t top[8] = {12, 13, 14, 0, 15, 16, 17, 0};  // the DIB's second row is the image's top row
  EXPECT_EQ(0, std::memcmp(bgrx.row(0), top, 8));
  for (uint32_t i = 16; i < 32; ++i) EXPECT_EQ(bgrx.pixels.as<uint8_t>()[i], 0xee) << i;
  uint8_t back[2][12];
  std::memset(back, 0x77, sizeof(back));
  bgrx.copyToBitmap(h, back);
  EXPECT_EQ(0, std::memcmp(back[1], dib[1], 6));
  EXPECT_EQ(back[1][6], 0x77);

  ImageBuffer yc;
  yc.format = 13;
  yc.allocate(3, 1, 16);  // 2 of 3 pixels
  ASSERT_GE(yc.pixels.capacity, 32u);
  std::memset(yc.pixels.data, 0xee, yc.pixels.capacity);
  ImageBuffer::getBitmapInfoHeader(h, 13, 3, 1);
  uint8_t dib48[20] = {};
  yc.copyFromBitmap(h, dib48);
  for (uint32_t i = 16; i < 32; ++i) EXPECT_EQ(yc.pixels.as<uint8_t>()[i], 0xee) << i;

  // Packing 4:4:4 rows: the image's pitch, the source's pitch and the image's height all bound the copy.
  ImageBuffer yuy2;
  yuy2.format = 107;
  yuy2.allocate(8, 1, 8);  // 2 of 4 pairs
  ASSERT_GE(yuy2.pixels.capacity, 32u);
  std::memset(yuy2.pixels.data, 0xee, yuy2.pixels.capacity);
  uint8_t source[3][4][4];  // 3 rows of 4 pixels; the caller claims 8 pixels per row and 3 rows
  for (int i = 0; i < 48; ++i) (&source[0][0][0])[i] = uint8_t(i);
  yuy2.copyFromYUV444(source, 8, 3, 16);
  const uint8_t pairs[8] = {0, 1, 4, 2, 8, 9, 12, 10};
  EXPECT_EQ(0, std::memcmp(yuy2.row(0), pairs, 8));
  for (uint32_t i = 8; i < 32; ++i) EXPECT_EQ(yuy2.pixels.as<uint8_t>()[i], 0xee) << i;
}

TEST(ImageBuffer, YuvPairsTakeTheEvenPixelsChroma) {
  const uint8_t row[3][4] = {{10, 20, 30, 0}, {11, 21, 31, 0}, {12, 22, 32, 0}};
  auto image = ImageBuffer::create(107, 3, 1);
  std::memset(image->pixels.data, 0xee, image->pixels.size);
  image->copyFromYUV444(row, 3, 1, sizeof(row));
  const uint8_t expected[9] = {10, 20, 11, 30, 12, 22, 12, 32, 0xee};
  EXPECT_EQ(0, std::memcmp(image->row(0), expected, 9));
}

}  // namespace
