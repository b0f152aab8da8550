#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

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

TEST(ImageBuffer, YuvPairsTakeTheEvenPixelsChroma) {
  const uint8_t row[3][4] = {{10, 20, 30, 0}, {11, 21, 31, 0}, {12, 22, 32, 0}};
  auto image = ImageBuffer::create(107, 3, 1);
  std::memset(image->pixels.data, 0xee, image->pixels.size);
  image->copyFromYUV444(row, 3, 1, sizeof(row));
  const uint8_t expected[9] = {10, 20, 11, 30, 12, 22, 12, 32, 0xee};
  EXPECT_EQ(0, std::memcmp(image->row(0), expected, 9));
}

}  // namespace
