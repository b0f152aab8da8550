#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "media/decode/MediaSourceReader.h"
#include "media/decode/PictureMatrix.h"
#include "media/decode/VideoDecompressor.h"
#include "media/gpu/GpuPixels.h"
#include "media/gpu/MediaGpuTest.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceConvert.h"
#include "support/MediaTool.h"
#include "support/RiffFile.h"
#include "support/TestEnv.h"
#include "system/Text.h"

namespace {

using kvtest::Rgba;
using Media::ResourceConvert;
using FormatConversion = kvtest::MediaGpuTest;

// The colour-difference coefficients of each matrix: Y, Cb and Cr from R, G and B, and back.
struct Matrix {
  double y[3], cb[3], cr[3];
  double rFromCr, gFromCb, gFromCr, bFromCb;
};
constexpr Matrix kBt601 = {
    {0.299, 0.587, 0.114}, {-0.169, -0.331, 0.5}, {0.5, -0.419, -0.081}, 1.402, 0.344, 0.714, 1.772};
constexpr Matrix kBt709 = {
    {0.2126, 0.7152, 0.0722}, {-0.1146, -0.3854, 0.5}, {0.5, -0.4542, -0.0458}, 1.5748, 0.1873, 0.4681, 1.8556};

// Studio-range YUY2 bytes to RGB.
Rgba fromYuy2(const Matrix& m, int y, int cb, int cr) {
  double Y = (y - 16) / 219.0, B = (cb - 128) / 224.0, R = (cr - 128) / 224.0;
  return {float(Y + m.rFromCr * R), float(Y - m.gFromCb * B - m.gFromCr * R), float(Y + m.bFromCb * B), 1};
}

std::shared_ptr<Media::ImageBuffer> yuy2Image(uint32_t w, uint32_t h, std::initializer_list<uint8_t> pairs,
                                              uint32_t pitch = 0) {
  auto image = std::make_shared<Media::ImageBuffer>();
  image->format = 107;
  image->allocate(w, h, pitch);
  for (uint32_t r = 0; r < h; ++r) {
    std::memset(image->row(r), 0xEE, image->pitch);
    std::copy(pairs.begin(), pairs.end(), image->row(r));
  }
  return image;
}

kvtest::Pixels upload(const Media::ImageBuffer& image) {
  auto buffer = Media::ResourceBuffer::createFromImage(&image);
  EXPECT_EQ(buffer->format, 10);
  EXPECT_EQ(buffer->width, image.width);
  return kvtest::readPixels(*buffer);
}

TEST(FormatConversionMatrix, ChoiceBySettingAndHeight) {
  EXPECT_EQ(ResourceConvert::chooseMatrix(0, 720), ResourceConvert::kBt709);
  EXPECT_EQ(ResourceConvert::chooseMatrix(0, 719), ResourceConvert::kBt601);
  EXPECT_EQ(ResourceConvert::chooseMatrix(0, 480), ResourceConvert::kBt601);
  EXPECT_EQ(ResourceConvert::chooseMatrix(1, 1080), ResourceConvert::kBt601);
  EXPECT_EQ(ResourceConvert::chooseMatrix(2, 480), ResourceConvert::kBt709);
  EXPECT_EQ(ResourceConvert::chooseMatrix(7, 1080), ResourceConvert::kBt709);  // other values choose by height
  ResourceConvert::Constant in = ResourceConvert::inputConstant(69, ResourceConvert::kBt601);
  EXPECT_FLOAT_EQ(in.transform[0][2], 1.59602678f);
  EXPECT_FLOAT_EQ(in.transform[1][0], -0.391607136f);
  EXPECT_FLOAT_EQ(in.transform[2][0], 2.0172322f);
  ResourceConvert::Constant yc48 = ResourceConvert::inputConstant(13, ResourceConvert::kBt601);
  EXPECT_FLOAT_EQ(yc48.transform[2][1], 14.1755676f);
  ResourceConvert::Constant out = ResourceConvert::outputConstant(107, ResourceConvert::kBt601);
  EXPECT_FLOAT_EQ(out.transform[0][0], 0.256788224f);
  EXPECT_FLOAT_EQ(out.transform[1][2], 0.43921569f);
  EXPECT_FLOAT_EQ(ResourceConvert::outputConstant(13, ResourceConvert::kBt601).transform[0][1], 0.0733772367f);
}

// Studio black and white, and a colour under each matrix; the automatic choice follows the image's height.
TEST_F(FormatConversion, Yuy2UploadsWithTheChosenMatrix) {
  auto image = yuy2Image(4, 2, {16, 128, 235, 128, 81, 90, 145, 240});
  kvtest::Pixels pixels = upload(*image);
  EXPECT_TRUE(kvtest::near(pixels.at(0, 1), {0, 0, 0, 1}));
  EXPECT_TRUE(kvtest::near(pixels.at(1, 1), {1, 1, 1, 1}));
  // Pixels 2 and 3 share Cb 90 and Cr 240; 480 lines and setting 0: BT.601.
  for (uint32_t x : {2u, 3u}) {
    Rgba want = fromYuy2(kBt601, x == 2 ? 81 : 145, 90, 240);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(pixels.at(x, 0)[k], want[k], kvtest::halfTolerance(want[k]) + 1e-5);
  }
  for (auto [setting, height, matrix] : {std::tuple{0, 720u, &kBt709}, std::tuple{0, 480u, &kBt601},
                                         std::tuple{1, 720u, &kBt601}, std::tuple{2, 16u, &kBt709}}) {
    SCOPED_TRACE(testing::Message() << "setting " << setting << ", height " << height);
    service->settings.setInputMatrix(setting);
    auto tall = yuy2Image(2, height, {81, 90, 145, 240});
    kvtest::Pixels p = upload(*tall);
    Rgba want = fromYuy2(*matrix, 81, 90, 240);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p.at(0, height - 1)[k], want[k], kvtest::halfTolerance(want[k]) + 1e-5);
  }
}

// A movie has one matrix whichever path its pixel format takes: an 8-bit 4:2:0 movie drawn from its planes or
// uploaded as YUY2, a 10-bit one that the reader converts to RGB32, and the AVI decompressor's RGB of a 4:2:0
// one give the colours of the setting's matrix, read at each call: by the height when automatic (BT.601 below
// 720 lines, 600 lines too, and whatever matrix a movie's tag names), else the one set.
TEST_F(FormatConversion, MoviesTakeTheSettingsMatrixOnEveryPath) {
  kvtest::TempDir dir;
  // Y 100, Cb 160, Cr 190: inside 0..1 by either matrix, which set its green 23 levels apart.
  const int y = 100, cb = 160, cr = 190;
  const auto samples = [&](const char* format, int scale) {
    return std::string("format=") + format + ",geq=lum=" + std::to_string(y * scale) +
           ":cb=" + std::to_string(cb * scale) + ":cr=" + std::to_string(cr * scale);
  };
  struct Case {
    const char* what;
    int height;
    bool tagged709;
  } cases[] = {{"600 lines", 600, false}, {"48 lines tagged BT.709", 48, true}, {"720 lines", 720, false}};
  for (const Case& c : cases) {
    // The 8-bit movie in AVI, for the reader and the decompressor; the 10-bit one in Matroska, which keeps a tag.
    const std::string eight = dir.file("eight.avi"), ten = dir.file("ten.mkv");
    std::vector<std::string> args = {"-f", "lavfi", "-i", "color=c=black:r=10:d=0.1:s=16x" + std::to_string(c.height),
                                     "-vf", samples("yuv420p", 1), "-c:v", "ffv1", eight,
                                     "-vf", samples("yuv420p10le", 4), "-c:v", "ffv1"};
    if (c.tagged709) args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
    args.push_back(ten);
    ASSERT_TRUE(kvtest::ffmpeg(args));
    Media::MediaSourceReader eightReader, tenReader;
    ASSERT_TRUE(eightReader.open(System::utf8ToWide(eight)) && eightReader.selectVideoStream());
    ASSERT_TRUE(tenReader.open(System::utf8ToWide(ten)) && tenReader.selectVideoStream());
    ASSERT_EQ(tenReader.video.format, 88);  // RGB32 by the reader's own conversion
    const auto streams = kvtest::readRiff(eight);
    ASSERT_EQ(streams.size(), 1u);
    Media::VideoDecompressor decompressor;
    decompressor.sourceFormat.allocMemory(static_cast<uint32_t>(streams[0].format.size()));
    std::memcpy(decompressor.sourceFormat.data, streams[0].format.data(), streams[0].format.size());
    ASSERT_TRUE(decompressor.openCodec(streams[0].handler) && decompressor.begin(0, 32));

    for (int setting : {0, 1, 2, 0}) {
      SCOPED_TRACE(testing::Message() << c.what << ", setting " << setting);
      service->settings.setInputMatrix(setting);
      const bool bt709 = setting == 2 || (setting == 0 && c.height >= 720);
      const Rgba want = fromYuy2(bt709 ? kBt709 : kBt601, y, cb, cr);
      const uint32_t row = static_cast<uint32_t>(c.height) / 2;
      auto planes = eightReader.readVideo(0, true);
      ASSERT_TRUE(planes);
      ASSERT_EQ(planes->format, Media::ImageBuffer::kPlanar420);
      auto planar = Media::ResourceBuffer::createFromPlanes(planes.get());
      planar->materialize();
      auto yuy2 = eightReader.readVideo(0);
      ASSERT_TRUE(yuy2);
      ASSERT_EQ(yuy2->format, 107);
      auto rgb32 = tenReader.readVideo(0);
      ASSERT_TRUE(rgb32);
      ASSERT_TRUE(decompressor.decode(streams[0].chunks[0].data(), static_cast<int32_t>(streams[0].chunks[0].size()),
                                      false));
      const uint8_t* bgrx = rgb32->row(row) + 8 * 4;
      const uint8_t* bgra = decompressor.outputBuffer.data + size_t{row} * 16 * 4 + 8 * 4;  // uniform: any row
      const struct {
        const char* path;
        Rgba got;
      } paths[] = {
          {"planes", kvtest::readPixels(*planar).at(8, row)},
          {"YUY2", upload(*yuy2).at(8, row)},
          {"10-bit RGB32", {bgrx[2] / 255.0f, bgrx[1] / 255.0f, bgrx[0] / 255.0f, 1}},
          {"decompressed RGB", {bgra[2] / 255.0f, bgra[1] / 255.0f, bgra[0] / 255.0f, 1}},
      };
      for (const auto& p : paths) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p.got[k], want[k], 3 / 255.0) << p.path << ", channel " << k;
      }
    }
  }
  service->settings.setInputMatrix(0);
}

// The image loader and the render workers read the input conversion while the display-colour dialog changes it
// on the UI thread: each read is one of the set values, and the last change is what every thread reads after.
TEST_F(FormatConversion, TheInputConversionChangesWhileOtherThreadsReadIt) {
  std::atomic<bool> stop{false};
  std::atomic<int> strange{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 2; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const Platform::YuvMatrix m = Media::pictureMatrix(480);
        if (m != Platform::YuvMatrix::kBt601 && m != Platform::YuvMatrix::kBt709) strange.fetch_add(1);
        const int chosen = ResourceConvert::chooseMatrix(service->settings.inputMatrix(), 480);
        if (chosen != ResourceConvert::kBt601 && chosen != ResourceConvert::kBt709) strange.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 20000; ++i) service->settings.setInputMatrix(1 + i % 2);
  stop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(strange.load(), 0);
  EXPECT_EQ(Media::pictureMatrix(480), Platform::YuvMatrix::kBt709);
  service->settings.setInputMatrix(0);
  EXPECT_EQ(Media::pictureMatrix(480), Platform::YuvMatrix::kBt601);
}

// Odd widths: a row holds its last pixel in a full pair. A row too short for that pair (a pitch of exactly
// 2 x width) is completed with the previous pair's V instead of reading the next row.
TEST_F(FormatConversion, Yuy2OddWidthsReadNothingPastARow) {
  auto full = yuy2Image(3, 2, {16, 128, 235, 128, 126, 90, 200, 240});
  kvtest::Pixels a = upload(*full);
  Rgba want = fromYuy2(kBt601, 126, 90, 240);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.at(2, 1)[k], want[k], kvtest::halfTolerance(want[k]) + 1e-5);

  auto tight = yuy2Image(3, 2, {16, 128, 235, 150, 126, 90}, 6);
  kvtest::Pixels b = upload(*tight);
  Rgba completed = fromYuy2(kBt601, 126, 90, 150);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.at(2, 0)[k], completed[k], kvtest::halfTolerance(completed[k]) + 1e-5);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.at(2, 1)[k], completed[k], kvtest::halfTolerance(completed[k]) + 1e-5);
}

TEST_F(FormatConversion, RgbFormatsUploadPremultipliedOrOpaque) {
  auto rgba = Media::ImageBuffer::create(28, 2, 1);
  const uint8_t rgbaBytes[8] = {255, 0, 0, 128, 64, 128, 255, 255};
  std::memcpy(rgba->row(0), rgbaBytes, 8);
  kvtest::Pixels p28 = upload(*rgba);
  const float half = 128 / 255.0f;
  EXPECT_TRUE(kvtest::near(p28.at(0, 0), {half, 0, 0, half}));
  EXPECT_TRUE(kvtest::near(p28.at(1, 0), {64 / 255.0f, 128 / 255.0f, 1, 1}));

  auto bgra = Media::ImageBuffer::create(87, 1, 1);
  const uint8_t bgraBytes[4] = {0, 0, 255, 128};
  std::memcpy(bgra->row(0), bgraBytes, 4);
  EXPECT_TRUE(kvtest::near(upload(*bgra).at(0, 0), {half, 0, 0, half}));

  auto bgrx = Media::ImageBuffer::create(88, 2, 1);
  const uint8_t bgrxBytes[8] = {255, 0, 0, 0, 0, 255, 0, 77};
  std::memcpy(bgrx->row(0), bgrxBytes, 8);
  kvtest::Pixels p88 = upload(*bgrx);
  EXPECT_EQ(p88.at(0, 0), (Rgba{0, 0, 1, 1}));
  EXPECT_EQ(p88.at(1, 0), (Rgba{0, 1, 0, 1}));

  auto pa64 = Media::ImageBuffer::create(11, 1, 1);
  const uint16_t pa64Values[4] = {65535, 32768, 0, 65535};
  std::memcpy(pa64->row(0), pa64Values, 8);
  EXPECT_TRUE(kvtest::near(upload(*pa64).at(0, 0), {1, 32768 / 65535.0f, 0, 1}));

  // Half floats pass through the plain copy when converted explicitly.
  auto hf64 = kvtest::halfImage(1, 1, [](uint32_t, uint32_t) { return Rgba{0.25f, -0.5f, 2, 0.75f}; });
  Media::ResourceBuffer copy(0, 0);
  ResourceConvert().convert(*hf64, copy);
  EXPECT_EQ(kvtest::readPixels(copy).at(0, 0), (Rgba{0.25f, -0.5f, 2, 0.75f}));
}

// 4:2:0 planes of one colour, held as planes and converted into the working format by the planes' pass; studio
// and full range.
TEST_F(FormatConversion, PlanarPicturesConvertInEitherRange) {
  struct Case {
    bool fullRange;
    int y, cb, cr;
    Rgba want;
  } cases[] = {
      {false, 81, 90, 240, fromYuy2(kBt601, 81, 90, 240)},
      {false, 235, 128, 128, {1, 1, 1, 1}},
      {true, 255, 128, 128, {1, 1, 1, 1}},
      {true, 0, 128, 128, {0, 0, 0, 1}},
      // Full range: Y 128 is 128/255 (studio would read it as (128 - 16) / 219).
      {true, 128, 128, 128, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.fullRange ? "full " : "studio ") << c.y);
    auto image = Media::ImageBuffer::create(Media::ImageBuffer::kPlanar420, 5, 3);
    image->fullRange = c.fullRange;
    for (int i = 0; i < 3; ++i) {
      const uint8_t v = static_cast<uint8_t>(i == 0 ? c.y : i == 1 ? c.cb : c.cr);
      for (uint32_t r = 0; r < image->planeRows(i); ++r) std::memset(image->plane(i) + r * image->planePitch(i), v,
                                                                     image->planePitch(i));
    }
    std::unique_ptr<Media::ResourceBuffer> planar = Media::ResourceBuffer::createFromPlanes(image.get());
    ASSERT_TRUE(planar->isPlanar());
    EXPECT_EQ(planar->width, 5u);
    EXPECT_EQ(planar->height, 3u);
    planar->materialize();
    ASSERT_FALSE(planar->isPlanar());
    kvtest::Pixels pixels = kvtest::readPixels(*planar);
    for (uint32_t x : {0u, 4u}) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(pixels.at(x, 2)[k], c.want[k], kvtest::halfTolerance(c.want[k]) + 1e-5) << x << " " << k;
      }
    }
  }
}

// 8-bit images hold straight alpha: they are premultiplied on the way in whatever the working format, also when
// it is the 8-bit format itself (a straight image taken as it is would blend as if premultiplied).
TEST_F(FormatConversion, StraightImagesArePremultipliedInThe8BitWorkingFormat) {
  auto rgba = Media::ImageBuffer::create(28, 2, 1);
  const uint8_t rgbaBytes[8] = {255, 0, 0, 128, 64, 128, 255, 255};
  std::memcpy(rgba->row(0), rgbaBytes, 8);
  const int working = service->pixelFormat;
  service->pixelFormat = 28;
  std::unique_ptr<Media::ResourceBuffer> image = Media::ResourceBuffer::createFromImage(rgba.get());
  service->pixelFormat = working;
  ASSERT_EQ(image->format, 28);
  Media::RenderBuffer copy(28, {1, 0});
  copy.createTexture2D(2, 1);
  service->context->copyResource(copy.texture, image->texture);
  std::shared_ptr<Media::ImageBuffer> bytes = copy.readImageBuffer();
  EXPECT_EQ(bytes->row(0)[0], 128);  // 255 x 128 / 255
  EXPECT_EQ(bytes->row(0)[3], 128);
  EXPECT_EQ(bytes->row(0)[4], 64);
  EXPECT_EQ(bytes->row(0)[7], 255);
}

TEST_F(FormatConversion, Yc48UploadsFromItsFixedPointRange) {
  auto image = Media::ImageBuffer::create(13, 2, 1);
  const int16_t values[8] = {4096, 0, 0, 0, 2048, -1024, 1024, 0};
  std::memcpy(image->row(0), values, sizeof(values));
  kvtest::Pixels pixels = upload(*image);
  EXPECT_TRUE(kvtest::near(pixels.at(0, 0), {1, 1, 1, 1}));
  double Y = 0.5, Cb = -0.25, Cr = 0.25;  // 2048 / 4096 and +-1024 / 4096
  Rgba want = {float(Y + 1.402 * Cr), float(Y - 0.344 * Cb - 0.714 * Cr), float(Y + 1.772 * Cb), 1};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(pixels.at(1, 0)[k], want[k], kvtest::halfTolerance(want[k]) + 1e-4) << k;
}

// Frames to YUY2 and YC48: white under BT.709 is Y 235 (4096 in YC48) with neutral chroma; a colour survives a
// round trip within one code; odd widths make a last pair whose second Y repeats the first.
TEST_F(FormatConversion, FramesReadBackAsYuv) {
  service->settings.setOutputMatrix(2);
  auto white = kvtest::frameOf(3, 2, {1, 1, 1, 1});
  auto yuy2 = white->createImageBuffer(107, false);
  ASSERT_EQ(yuy2->format, 107);
  EXPECT_EQ(yuy2->width, 3u);
  const uint8_t wantWhite[8] = {235, 128, 235, 128, 235, 128, 235, 128};
  EXPECT_EQ(0, std::memcmp(yuy2->row(1), wantWhite, 8));
  auto yc48 = white->createImageBuffer(13, false);
  ASSERT_EQ(yc48->format, 13);
  int16_t v[4];
  std::memcpy(v, yc48->row(1) + 16, 8);
  EXPECT_EQ(v[0], 4096);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], 0);

  service->settings.setOutputMatrix(0);  // 2 lines: BT.601
  service->settings.setInputMatrix(0);
  auto source = yuy2Image(2, 2, {120, 90, 125, 200});
  auto uploaded = Media::ResourceBuffer::createFromImage(source.get());
  auto frame = kvtest::frameOf(2, 2, {0, 0, 0, 0});
  service->context->copyResource(frame->texture, uploaded->texture);
  auto back = frame->createImageBuffer(107, false);
  const uint8_t original[4] = {120, 90, 125, 200};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(back->row(0)[k], original[k], 1) << k;
}

// An image whose explicit pitch is shorter than its row (here 2 of 4 pixels) uploads what each row holds and
// zero for the rest, on the direct path and the converting one alike: no row is read from the next row or past
// the block.
TEST_F(FormatConversion, ShortPitchesUploadOnlyWhatEachRowHolds) {
  for (int format : {10, 28}) {
    SCOPED_TRACE(format);
    uint32_t bytes = format == 10 ? 8 : 4;
    Media::ImageBuffer image;
    image.format = format;
    image.allocate(4, 2, 2 * bytes);
    const Rgba colours[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
      uint8_t* p = image.row(uint32_t(i / 2)) + (i % 2) * bytes;
      for (int k = 0; k < 4; ++k) {
        if (format == 10) {
          uint16_t h = kvtest::toHalf(colours[i][k]);
          std::memcpy(p + k * 2, &h, 2);
        } else {
          p[k] = uint8_t(colours[i][k] * 255);
        }
      }
    }
    kvtest::Pixels pixels = upload(image);
    EXPECT_EQ(pixels.at(1, 0), colours[1]);
    EXPECT_EQ(pixels.at(0, 1), colours[2]);
    for (uint32_t y : {0u, 1u})
      for (uint32_t x : {2u, 3u}) EXPECT_EQ(pixels.at(x, y), (Rgba{0, 0, 0, 0})) << x << ", " << y;
  }
}

// A 0 x 0 image fails in the texture's creation whatever its format, as an image with one side 0 does.
TEST_F(FormatConversion, EmptyImagesFailAsTextureCreationForEveryFormat) {
  for (int format : {10, 28, 87, 88, 107, 13}) {
    for (auto [w, h] : {std::pair{0u, 0u}, std::pair{0u, 2u}}) {
      SCOPED_TRACE(testing::Message() << format << ": " << w << " x " << h);
      auto image = Media::ImageBuffer::create(format, w, h);
      try {
        Media::ResourceBuffer::createFromImage(image.get());
        ADD_FAILURE() << "no error";
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Direct3D.device->CreateTexture2D"), std::string::npos) << e.what();
      }
    }
  }
}

TEST_F(FormatConversion, UnsupportedPairsAreRefusedWithBothFormats) {
  auto bgra = Media::ImageBuffer::create(87, 2, 2);
  Media::ResourceBuffer bytes(2, 2, 28);
  try {
    ResourceConvert().convert(*bgra, bytes);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("unsupported convert format."), std::string::npos);
    EXPECT_NE(text.find("DXGI format 87 -> 28"), std::string::npos) << text;
  }
  Media::RenderBuffer frame(28, {1, 0});
  frame.createTexture2D(2, 2);
  try {
    frame.createImageBuffer(107, false);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("DXGI format 28 -> 107"), std::string::npos);
  }
  auto white = kvtest::frameOf(2, 2, {1, 1, 1, 1});
  EXPECT_THROW(ResourceConvert().convert(*white, 87), std::runtime_error);
}

}  // namespace
