/*
 * Tests drawing into GPU images through RenderTargetDirect3D. Each test gets a target from an
 * image's getSurface, opens a DrawScope on it and draws through its context or drawGeometry;
 * leaving the scope ends the draw and drops the target. The results are read back by copying the
 * texture into a staging buffer and decoding its half-float channels. The fixture acquires
 * Direct2DService after the GPU base setup and releases it before the base teardown, so the
 * service exists for exactly each test's body.
 */
#include "media/draw/RenderTargetDirect3D.h"

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "media/gpu/MediaGpuTest.h"
#include "media/gpu/CpuAccessBuffer.h"
#include "media/draw/Direct2DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/draw/PathData.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Texture2D.h"
#include "platform/qt/DrawBrush.h"
#include "platform/qt/PathGeometry.h"
#include "platform/qt/TextFormat.h"

namespace {

// Decodes a 16-bit half float: bit 15 is the sign, bits 10 to 14 the exponent e, bits 0 to 9 the
// mantissa m. For example, 0x3C00 gives e = 15 and m = 0, so 1024 · 2^-10 = 1.0, and 0x4000 gives
// e = 16, so 2.0. When e is 0 the value is m · 2^-24.
float fromHalf(uint16_t h) {
  int e = (h >> 10) & 0x1f, m = h & 0x3ff;
  float v = e == 0 ? std::ldexp(float(m), -24) : std::ldexp(float(m | 0x400), e - 25);
  return (h & 0x8000) ? -v : v;
}

// The image's bytes, row after row without padding.
std::vector<uint8_t> readBack(Media::ResourceBuffer& image, int bytesPerPixel) {
  // The image's texture is copied into a CPU-access buffer of the same size and format, and only
  // that copy is mapped.
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  Media::CpuAccessBuffer staging(image.width, image.height, image.format);
  d3d.context->copyResource(staging.texture, image.texture);
  Gpu::MappedSubresource mapped;
  EXPECT_EQ(d3d.context->map(staging.texture, &mapped), 0);
  std::vector<uint8_t> bytes(size_t(image.width) * image.height * bytesPerPixel);
  // Copies row by row because a mapped row is rowPitch bytes apart, which may exceed width ·
  // bytesPerPixel; the result is packed with no gaps.
  for (uint32_t y = 0; y < image.height; ++y)
    std::memcpy(bytes.data() + size_t(y) * image.width * bytesPerPixel,
                static_cast<uint8_t*>(mapped.data) + size_t(y) * mapped.rowPitch, size_t(image.width) * bytesPerPixel);
  d3d.context->unmap(staging.texture);
  return bytes;
}

// Channel c (R, G, B, A) of a format-10 pixel.
float half(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t x, uint32_t y, int c) {
  uint16_t h;
  // Offset of channel c: 8 bytes per pixel and 2 per channel. For example, width 64, pixel (2, 2),
  // channel 3 gives (2 · 64 + 2) · 8 + 6 = 1046.
  std::memcpy(&h, bytes.data() + (size_t(y) * width + x) * 8 + c * 2, 2);
  return fromHalf(h);
}

class GpuDrawing : public kvtest::MediaGpuTest {
 protected:
  void SetUp() override {
    MediaGpuTest::SetUp();
    System::Service<Media::Direct2DService>::acquire();
  }
  void TearDown() override {
    System::Service<Media::Direct2DService>::release();
    MediaGpuTest::TearDown();
  }
};

}  // namespace

TEST_F(GpuDrawing, DrawsIntoTheWorkingFormatAndLeavesNoTargetBehind) {
  auto image = std::make_unique<Media::ResourceBuffer>(64, 32, 10);
  image->createTexture2D();
  Media::RenderTargetDirect3D target = image->getSurface();
  // The image has a bitmap right after getSurface, but a target exists only while a DrawScope is
  // open.
  ASSERT_TRUE(target.hasBitmap());
  EXPECT_FALSE(target.hasTarget());
  Platform::SolidColorBrush red({1, 0, 0, 1});
  Platform::SolidColorBrush blue({0, 0, 1, 1});
  {
    Media::RenderTargetDirect3D::DrawScope scope(target);
    ASSERT_TRUE(target.hasTarget());
    target.context()->clear({0, 0, 0, 0});
    target.context()->fillRectangle({0, 0, 8, 8}, red);
    // A 10 x 10 square moved to (20, 10): outlined 4 wide in blue, then filled in red over the inner half.
    auto square = Resource::PathData::createShape(Resource::PathData::kSquare)->createPathGeometry(0, 0, 10, 10);
    target.drawGeometry(*square, &red, 20, 10, &blue, 4.0f, nullptr);
    // Fill only (width 0) and stroke only (no fill brush).
    target.drawGeometry(*square, &red, 40, 10, &blue, 0.0f, nullptr);
    target.drawGeometry(*square, nullptr, 40, 20, &blue, 2.0f, nullptr);
    std::shared_ptr<Platform::TextFormat> format;
    ASSERT_EQ(Media::Direct2DService::Get().writeFactory->createTextFormat(L"DejaVu Sans", 400,
                                                                           Platform::FontStyle::Normal, 5, 12, L"",
                                                                           &format),
              Platform::kDrawOk);
    target.context()->drawText(L"HH", 2, *format, {0, 18, 20, 32}, blue, true);
  }
  EXPECT_FALSE(target.hasTarget());
  EXPECT_EQ(target.context(), nullptr);
  const auto bytes = readBack(*image, 8);
  EXPECT_FLOAT_EQ(half(bytes, 64, 2, 2, 0), 1.0f);
  EXPECT_FLOAT_EQ(half(bytes, 64, 2, 2, 3), 1.0f);
  EXPECT_FLOAT_EQ(half(bytes, 64, 12, 2, 3), 0.0f);  // cleared
  EXPECT_FLOAT_EQ(half(bytes, 64, 18, 12, 2), 1.0f);  // outer half of the outline: blue
  EXPECT_FLOAT_EQ(half(bytes, 64, 21, 12, 0), 1.0f);  // inner half: covered by the fill
  EXPECT_FLOAT_EQ(half(bytes, 64, 21, 12, 2), 0.0f);
  EXPECT_FLOAT_EQ(half(bytes, 64, 45, 15, 0), 1.0f);  // fill only
  EXPECT_FLOAT_EQ(half(bytes, 64, 39, 15, 3), 0.0f);
  EXPECT_FLOAT_EQ(half(bytes, 64, 40, 25, 2), 1.0f);  // stroke only: the edge, not the inside
  EXPECT_FLOAT_EQ(half(bytes, 64, 45, 25, 3), 0.0f);
  // Counts pixels in the text's box, (0, 18) to (20, 32), whose blue channel exceeds 0.5. More
  // than 10 shows that the glyphs were drawn.
  int inked = 0;
  for (uint32_t y = 18; y < 32; ++y)
    for (uint32_t x = 0; x < 20; ++x) inked += half(bytes, 64, x, y, 2) > 0.5f;
  EXPECT_GT(inked, 10);
}

TEST_F(GpuDrawing, KeepsContentOutsideTheDrawingAndIgnoresImagesItCannotDraw) {
  // A 16 x 8 source of four 16-bit channels per pixel, with every channel set.
  auto source = Media::ImageBuffer::create(10, 16, 8);
  for (uint32_t y = 0; y < 8; ++y) {
    auto* p = reinterpret_cast<uint16_t*>(source->row(y));
    for (uint32_t i = 0; i < 16 * 4; ++i) p[i] = 0x4000;  // 2.0: beyond what an 8-bit copy could keep
  }
  auto image = Media::ResourceBuffer::createFromImage(source.get());
  Media::RenderTargetDirect3D target = image->getSurface();
  {
    Media::RenderTargetDirect3D::DrawScope scope(target);
    Platform::SolidColorBrush green({0, 1, 0, 1});
    target.context()->fillRectangle({0, 0, 4, 4}, green);
  }
  const auto bytes = readBack(*image, 8);
  // (1, 1) lies inside the 4 x 4 green rectangle. (10, 6) lies outside it and must still read 2.0,
  // so drawing kept the undrawn pixels at full precision.
  EXPECT_FLOAT_EQ(half(bytes, 16, 1, 1, 1), 1.0f);
  EXPECT_FLOAT_EQ(half(bytes, 16, 1, 1, 0), 0.0f);
  EXPECT_FLOAT_EQ(half(bytes, 16, 10, 6, 0), 2.0f);

  // The mask format draws its alpha; R32_FLOAT cannot be drawn into: its target draws nowhere.
  Media::ResourceBuffer mask(16, 8, 65);
  mask.createTexture2D();
  Media::RenderTargetDirect3D maskTarget = mask.getSurface();
  ASSERT_TRUE(maskTarget.hasBitmap());
  {
    Media::RenderTargetDirect3D::DrawScope scope(maskTarget);
    Platform::SolidColorBrush half({1, 1, 1, 0.5f});
    maskTarget.context()->fillRectangle({0, 0, 8, 8}, half);
  }
  const auto alpha = readBack(mask, 1);
  EXPECT_NEAR(alpha[2 * 16 + 2], 128, 1);
  EXPECT_EQ(alpha[2 * 16 + 12], 0);

  // This format has no bitmap. The scope and the fill still run without throwing, and every byte
  // read back stays zero.
  Media::ResourceBuffer depth(16, 8, 41);
  depth.createTexture2D();
  Media::RenderTargetDirect3D depthTarget = depth.getSurface();
  EXPECT_FALSE(depthTarget.hasBitmap());
  {
    Media::RenderTargetDirect3D::DrawScope scope(depthTarget);
    Platform::SolidColorBrush white({1, 1, 1, 1});
    depthTarget.context()->fillRectangle({0, 0, 16, 8}, white);
  }
  const auto floats = readBack(depth, 4);
  EXPECT_EQ(std::count(floats.begin(), floats.end(), 0), static_cast<long>(floats.size()));

  // A 0 x 0 image cannot give a surface: getSurface throws.
  Media::ResourceBuffer empty(0, 0, 10);
  EXPECT_THROW(empty.getSurface(), std::runtime_error);
}

// An over scope paints over what the image holds without reading it: the same as painting in place.
TEST_F(GpuDrawing, OverScopesCompositeOverTheImage) {
  auto source = Media::ImageBuffer::create(10, 16, 8);
  for (uint32_t y = 0; y < 8; ++y) {
    auto* p = reinterpret_cast<uint16_t*>(source->row(y));
    for (uint32_t x = 0; x < 16; ++x) {
      p[x * 4] = p[x * 4 + 1] = 0;
      p[x * 4 + 2] = p[x * 4 + 3] = 0x3C00;  // opaque blue
    }
  }
  auto image = Media::ResourceBuffer::createFromImage(source.get());
  Media::RenderTargetDirect3D target = image->getSurface();
  {
    // Over mode composites half-alpha red onto the blue. Once gives R = 0.5 · 1 = 0.5 and B = 0.5
    // · 1 = 0.5. Where the rectangles overlap, the second pass gives R = 0.5 + 0.5 · 0.5 = 0.75
    // and B = 0.5 · 0.5 = 0.25.
    Media::RenderTargetDirect3D::DrawScope scope(target, Media::RenderTargetDirect3D::DrawScope::Mode::Over);
    Platform::SolidColorBrush red({1, 0, 0, 0.5f});
    target.context()->fillRectangle({4, 2, 12, 6}, red);
    target.context()->fillRectangle({8, 2, 12, 6}, red);
  }
  const auto bytes = readBack(*image, 8);
  // Red at half alpha over blue, twice where the rectangles overlap; blue outside.
  EXPECT_NEAR(half(bytes, 16, 5, 3, 0), 0.5f, 0.01f);
  EXPECT_NEAR(half(bytes, 16, 5, 3, 2), 0.5f, 0.01f);
  EXPECT_NEAR(half(bytes, 16, 9, 3, 0), 0.75f, 0.01f);
  EXPECT_NEAR(half(bytes, 16, 9, 3, 2), 0.25f, 0.01f);
  // Pixels (1, 1) and (13, 7) lie outside both rectangles and keep their blue and alpha of 1.0.
  EXPECT_FLOAT_EQ(half(bytes, 16, 1, 1, 2), 1.0f);
  EXPECT_FLOAT_EQ(half(bytes, 16, 1, 1, 0), 0.0f);
  EXPECT_FLOAT_EQ(half(bytes, 16, 13, 7, 3), 1.0f);
}

TEST_F(GpuDrawing, ARenderThreadAndTheUserInterfaceThreadDrawIntoOneImageAtOnce) {
  Media::ResourceBuffer image(64, 16, 10);
  image.createTexture2D();
  // Each thread draws its own small squares into the same image; every scope reads the image, paints and
  // uploads, so a scope that overlapped another would write back pixels without the other's squares.
  auto draw = [&](int row) {
    Platform::SolidColorBrush white({1, 1, 1, 1});
    for (int i = 0; i < 16; ++i) {
      // Each square gets its own target and scope, so the two threads open and close scopes 16
      // times each, interleaved.
      Media::RenderTargetDirect3D target = image.getSurface();
      Media::RenderTargetDirect3D::DrawScope scope(target);
      const float x = static_cast<float>(i * 4);
      target.context()->fillRectangle({x, row * 8.0f, x + 2, row * 8.0f + 2}, white);
    }
  };
  // The second thread draws row 0 (y = 0) while this thread draws row 1 (y = 8); squares are 2 x 2
  // at x = 0, 4, …, 60.
  std::thread render(draw, 0);
  draw(1);
  render.join();
  const auto bytes = readBack(image, 8);
  int squares = 0;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 16; ++i) squares += half(bytes, 64, i * 4, row * 8, 3) == 1.0f;
  EXPECT_EQ(squares, 32);
}
