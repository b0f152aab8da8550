#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "effects/RenderTestSupport.h"
#include "effects/output/VideoOutput.h"
#include "media/gpu/FrameReadBack.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/SamplerStateList.h"
#include "render/OutputView.h"

// The output stage's exact pixel shader for objects on whole pixels at their own size: which draws take it, and
// that it gives the sampled form's pixels.
namespace {

using Effect::OutputShaderEffect;
using kvtest::Rgba;
using Resource::ShaderList;

constexpr uint32_t kWidth = 64, kHeight = 36;

// A placement of a w x h image in the 64 x 36 frame, as an object's transform gives it.
struct Placement {
  const char* what;
  uint32_t w, h;
  float x = 0, y = 0, scale = 1, rotation = 0, z = 0, cx = 0;
  float alpha = 1;
  int32_t blend = 0;
};

Render::ObjectTransform transformOf(const Placement& p) {
  Render::ObjectTransform t;
  t.x = p.x;
  t.y = p.y;
  t.z = p.z;
  t.sx = t.sy = p.scale;
  t.rz = p.rotation;
  t.cx = p.cx;
  t.alpha = p.alpha;
  t.blendMode = p.blend;
  return t;
}

std::optional<std::array<int32_t, 2>> offsetOf(const Placement& p) {
  const Render::ObjectTransform t = transformOf(p);
  const System::Matrix4 projection = t.getMatrix() * Render::OutputView::getScreenMatrix(t.x, t.y, kWidth, kHeight);
  return OutputShaderEffect::alignedTexelOffset(projection, p.alpha, p.blend, kWidth, kHeight, p.w, p.h);
}

// Whole-pixel placements at the image's own size qualify, with the texel of frame pixel (0, 0); anything that
// would need sampling, opacity or composition does not.
TEST(AlignedPlacement, OnlyWholePixelPlacementsAtTheirOwnSizeQualify) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Placement p;
    std::optional<std::array<int32_t, 2>> offset;
  } cases[] = {
      {{"frame-sized, centred", 64, 36}, std::array<int32_t, 2>{0, 0}},
      {{"moved by whole pixels", 16, 8, 5, -3}, std::array<int32_t, 2>{-29, -11}},
      {{"partly beyond the frame", 16, 8, -30, 0}, std::array<int32_t, 2>{6, -14}},
      {{"centre moved by whole pixels", 16, 8, 0, 0, 1, 0, 0, 2}, std::array<int32_t, 2>{-22, -14}},
      {{"odd width moved onto whole pixels", 15, 8, 0.5f}, std::array<int32_t, 2>{-25, -14}},
      {{"a ten-thousandth of a pixel off", 16, 8, 0.0001f}, std::array<int32_t, 2>{-24, -14}},
      {{"odd width centred (half pixels)", 15, 8}, std::nullopt},
      {{"a hundredth of a pixel off", 16, 8, 0.01f}, std::nullopt},
      {{"scaled by 1.01", 16, 8, 0, 0, 1.01f}, std::nullopt},
      {{"half size", 16, 8, 0, 0, 0.5f}, std::nullopt},
      {{"mirrored", 16, 8, 0, 0, -1}, std::nullopt},
      {{"turned 1 degree", 16, 8, 0, 0, 1, 1}, std::nullopt},
      {{"turned upside down", 16, 8, 0, 0, 1, 180}, std::nullopt},
      {{"further away", 16, 8, 0, 0, 1, 0, 10}, std::nullopt},
      {{"opacity 0.99", 16, 8, 0, 0, 1, 0, 0, 0, 0.99f}, std::nullopt},
      {{"blend mode 3", 16, 8, 0, 0, 1, 0, 0, 0, 1, 3}, std::nullopt},
      {{"position NaN", 16, 8, nan}, std::nullopt},
      {{"beyond any frame", 16, 8, 3e9f}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.what);
    EXPECT_EQ(offsetOf(c.p), c.offset);
  }
  EXPECT_EQ(OutputShaderEffect::alignedTexelOffset(System::Matrix4::identity(), 1, 0, kWidth, kHeight, 0, 8),
            std::nullopt);
}

// A premultiplied image whose every texel differs from its neighbours, translucent in places.
Rgba patterned(uint32_t x, uint32_t y) {
  const float a = 0.25f + 0.25f * ((x + 2 * y) % 4);
  return {a * (x + 0.5f) / kWidth, a * (y + 0.5f) / kHeight, a * ((x * 7 + y * 3) % 5) / 4.0f, a};
}

// A movie frame's picture as the reader gives it: its 4:2:0 planes (luma, Cb, Cr), each sample sample(plane, x, y).
template <class F>
std::unique_ptr<Media::ResourceBuffer> moviePicture(uint32_t w, uint32_t h, F sample) {
  auto planes = Media::ImageBuffer::create(Media::ImageBuffer::kPlanar420, w, h);
  for (int i = 0; i < 3; ++i) {
    for (uint32_t r = 0; r < planes->planeRows(i); ++r) {
      uint8_t* row = planes->plane(i) + r * planes->planePitch(i);
      for (uint32_t x = 0; x < planes->planePitch(i); ++x) row[x] = sample(i, x, r);
    }
  }
  return Media::ResourceBuffer::createFromPlanes(planes.get());
}
// One whose every sample differs from its neighbours.
std::unique_ptr<Media::ResourceBuffer> moviePicture(uint32_t w, uint32_t h) {
  return moviePicture(w, h, [](int i, uint32_t x, uint32_t r) {
    return static_cast<uint8_t>(30 + (x * 37 + r * 61 + i * 50) % 190);
  });
}

class AlignedDrawing : public kvtest::ObjectRenderTest {
 protected:
  void SetUp() override {
    kvtest::ObjectRenderTest::SetUp();
    object_ = object({L"標準描画"});
  }
  void TearDown() override {
    object_.reset();
    OutputShaderEffect::alignedDrawing = true;
    kvtest::ObjectRenderTest::TearDown();
  }

  const void* alignedShader(bool planar) {
    return &resources->shaders.objectPixelShader(planar ? ShaderList::kObjectTexturedPlanarAligned
                                                        : ShaderList::kObjectTexturedAligned);
  }

  // Draws twice, with the exact shader allowed and not: the allowed run takes it exactly when expected (unless
  // that is not asked), and both give the same pixels. The sampled form's bilinear weights at texel centres are 0 and 1 only up to the
  // driver's rounding: a unit in the last place of a half float apart at most, far below the step between
  // neighbouring texels.
  template <class Draw>
  void expectSamePicture(Draw draw, bool planar, std::optional<bool> aligned, float tolerance = 1e-3f) {
    const void* exactShader = &resources->shaders.objectPixelShader(
        planar ? ShaderList::kObjectTexturedPlanarAligned : ShaderList::kObjectTexturedAligned);
    OutputShaderEffect::alignedDrawing = false;
    const kvtest::Pixels sampled = draw();
    EXPECT_NE(service->boundPixelShader(), exactShader);
    OutputShaderEffect::alignedDrawing = true;
    const kvtest::Pixels exact = draw();
    if (aligned) {
      EXPECT_EQ(service->boundPixelShader() == exactShader, *aligned);
    }
    // In 8 bits that last place can still round to the neighbouring step, in a layer and again in the frame.
    tolerance = kvtest::pictureTolerance(tolerance);
    int differing = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        for (int k = 0; k < 4; ++k) {
          if (std::fabs(exact.at(x, y)[k] - sampled.at(x, y)[k]) > tolerance && ++differing <= 3) {
            ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << exact.at(x, y)[k] << ", sampled "
                          << sampled.at(x, y)[k];
          }
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }

  // The image drawn by the object's output with the transform into the frame.
  void drawInto(Media::RenderBuffer& frame, Media::ResourceBuffer& image, const Render::ObjectTransform& transform) {
    auto context = contextOf(object_, frame);
    context.transform = transform;
    effect<Effect::VideoOutput>(object_, 1).drawObject(context, frame, image);
  }
  // The same into a new frame, read back.
  kvtest::Pixels drawObject(Media::ResourceBuffer& image, const Render::ObjectTransform& transform) {
    auto frame = kvtest::frameOf(kWidth, kHeight, {0.1f, 0.3f, 0.5f, 1});
    drawInto(*frame, image, transform);
    return kvtest::readPixels(*frame);
  }

  std::shared_ptr<Edit::Object> object_;
};

// Through the object's drawing: the draws that qualify take the exact shader and give the sampled form's pixels;
// those that just fail to qualify keep the sampled form.
TEST_F(AlignedDrawing, ObjectsGiveTheSampledFormsPixels) {
  struct Case {
    Placement p;
    bool aligned;
    bool pointSampler = false;
  } cases[] = {
      {{"frame-sized, centred", 64, 36}, true},
      {{"moved by whole pixels, partly beyond the frame", 48, 20, -20, 13}, true},
      {{"odd size on whole pixels", 15, 9, 0.5f, 0.5f}, true},
      {{"odd size on half pixels", 15, 9}, false},
      {{"scaled by 1.05", 48, 20, 0, 0, 1.05f}, false},
      {{"turned 1 degree", 48, 20, 0, 0, 1, 1}, false},
      {{"opacity 0.5", 48, 20, 0, 0, 1, 0, 0, 0, 0.5f}, false},
      {{"blend mode 3", 48, 20, 0, 0, 1, 0, 0, 0, 1, 3}, false},
      {{"an effect's own sampler", 48, 20}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.what);
    auto image = kvtest::gpuImage(c.p.w, c.p.h, patterned);
    Render::ObjectTransform transform = transformOf(c.p);
    if (c.pointSampler) transform.sampler = resources->samplerStates.get(Shader::SamplerStateList::kPointClamp);
    expectSamePicture([&] { return drawObject(*image, transform); }, false, c.aligned);
  }
}

// A movie frame's 4:2:0 planes, converted where they are drawn: exact luma, chroma sampled as before.
TEST_F(AlignedDrawing, PlanarPicturesGiveTheSampledFormsPixels) {
  struct Case {
    const char* what;
    uint32_t w, h;
    float x, y;
    bool aligned;
  } cases[] = {
      {"frame-sized", 64, 36, 0, 0, true},
      {"odd size on whole pixels, moved", 21, 11, 7.5f, -2.5f, true},
      {"on half pixels", 20, 10, 0.5f, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = moviePicture(c.w, c.h);
    ASSERT_TRUE(image->isPlanar());
    Render::ObjectTransform transform;
    transform.x = c.x;
    transform.y = c.y;
    expectSamePicture([&] { return drawObject(*image, transform); }, true, c.aligned);
  }
}

// A movie picture drawn from its planes gives the colours of the same picture converted first, with every blend
// mode, at full and part opacity, in both working formats. Dark luma with chroma far off centre converts to
// colours below 0 and above 1: the half-float picture keeps them, the 8-bit one holds them clamped to 0..1, and
// the blends compose with what the picture holds.
TEST_F(AlignedDrawing, PlanarPicturesBlendTheConvertedPicturesColours) {
  struct WorkingFormat {
    Media::Direct3DService& service;
    int saved = service.pixelFormat;
    ~WorkingFormat() { service.pixelFormat = saved; }
  } restore{*service};
  const auto sample = [](int i, uint32_t x, uint32_t r) -> uint8_t {
    static const uint8_t luma[] = {16, 30, 60, 120, 235}, chroma[] = {16, 40, 128, 200, 240};
    return i == 0 ? luma[(x + r) % 5] : chroma[(i == 1 ? x * 3 + r : x + 2 * r) % 5];
  };
  for (int format : {10, 28}) {
    service->pixelFormat = format;
    for (float alpha : {1.0f, 0.5f}) {
      for (int32_t blend = 0; blend <= 12; ++blend) {
        SCOPED_TRACE("working format " + std::to_string(format) + ", opacity " + std::to_string(alpha) +
                     ", blend mode " + std::to_string(blend));
        Render::ObjectTransform transform;
        transform.alpha = alpha;
        transform.blendMode = blend;
        auto planes = moviePicture(kWidth, kHeight, sample);
        ASSERT_TRUE(planes->isPlanar());
        const kvtest::Pixels planar = drawObject(*planes, transform);
        auto converted = moviePicture(kWidth, kHeight, sample);
        converted->materialize();
        const kvtest::Pixels picture = drawObject(*converted, transform);
        // The converted picture's colours are rounded once more, to the format's step.
        const float tolerance = kvtest::pictureTolerance(2e-3f);
        int differing = 0;
        for (uint32_t y = 0; y < kHeight; ++y) {
          for (uint32_t x = 0; x < kWidth; ++x) {
            for (int k = 0; k < 4; ++k) {
              const float a = planar.at(x, y)[k], b = picture.at(x, y)[k];
              if (!(std::fabs(a - b) <= tolerance) && ++differing <= 3) {
                ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << a << ", converted " << b;
              }
            }
          }
        }
        EXPECT_EQ(differing, 0);
      }
    }
  }
}

// A frame's first clear waits, and the first drawing drops it only when it lays a picture exactly over the whole
// frame at full opacity with the normal blend (a movie's planes, a converted picture or a stack of kept pictures
// whose bounds cover the frame); the picture is the one drawn over the frame cleared first, in both working
// formats. The frames start out holding stale texels (infinities in the float format), as a texture taken back
// from the pool may: a clear dropped under a drawing that leaves a pixel, or a picture drawn "over" what the
// texture held, shows.
TEST_F(AlignedDrawing, OnlyAnExactPictureCoveringTheFrameReplacesItsFirstClear) {
  enum Kind { kMovie, kPicture, kKept };
  struct Case {
    const char* what;
    uint32_t w, h;
    float x = 0, y = 0;
    Kind kind = kMovie;
    bool replaces = false;
    float alpha = 1;
    int32_t blend = 0;
    bool transparentPixel = false;
  } cases[] = {
      {"a frame-sized movie picture", 64, 36, 0, 0, kMovie, true},
      {"a larger movie picture over the whole frame", 66, 38, 0, 0, kMovie, true},
      {"moved by a pixel: one column left", 64, 36, 1, 0},
      {"two columns narrower", 62, 36, -1, 0},
      {"two rows shorter", 64, 34, 0, -1},
      {"opacity 0.99", 64, 36, 0, 0, kMovie, false, 0.99f},
      {"another blend", 64, 36, 0, 0, kMovie, false, 1, 3},
      {"an opaque picture that is not a movie", 64, 36, 0, 0, kPicture, true},
      {"a picture with one transparent pixel", 64, 36, 0, 0, kPicture, true, 1, 0, true},
      {"a larger picture moved, still over the whole frame", 66, 38, 1, 1, kPicture, true},
      {"a larger picture moved off the left edge", 66, 38, 2, 0, kPicture},
      {"a picture at opacity 0.5", 64, 36, 0, 0, kPicture, false, 0.5f},
      {"a kept picture over the whole frame", 64, 36, 0, 0, kKept, true, 1, 0, true},
      {"a kept picture two columns narrower", 62, 36, -1, 0, kKept},
  };
  struct WorkingFormat {
    Media::Direct3DService& service;
    int saved = service.pixelFormat;
    ~WorkingFormat() { service.pixelFormat = saved; }
  } restore{*service};
  Gpu::Context& gpu = *service->context;
  ASSERT_TRUE(gpu.setPassTiming(true));
  const float inf = std::numeric_limits<float>::infinity();
  const float stale[4] = {inf, 0, inf, 1}, transparent[4] = {0, 0, 0, 0};
  for (int format : {10, 28}) {
    service->pixelFormat = format;
    auto staleFrame = [&] {
      auto frame = std::make_unique<Media::RenderBuffer>(format, Gpu::SampleDesc{1, 0});
      frame->createTexture2D(kWidth, kHeight);
      gpu.clearRenderTargetView(frame->createRenderTargetView(), stale);
      return frame;
    };
    auto read = [](Media::RenderBuffer& frame) { return kvtest::Pixels(*Media::FrameReadBack(frame, 10, false).image()); };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", working format " + std::to_string(format));
      const auto pixel = [&](uint32_t x, uint32_t y) {
        return c.transparentPixel && x == 5 && y == 7 ? Rgba{0, 0, 0, 0} : Rgba{0.2f, 0.4f, 0.6f, 1};
      };
      std::unique_ptr<Media::ResourceBuffer> image =
          c.kind == kMovie   ? moviePicture(c.w, c.h)
          : c.kind == kKept ? Media::ResourceBuffer::createFromKeptImage(kvtest::halfImage(c.w, c.h, pixel))
                            : kvtest::gpuImage(c.w, c.h, pixel);
      Render::ObjectTransform transform;
      transform.x = c.x;
      transform.y = c.y;
      transform.alpha = c.alpha;
      transform.blendMode = c.blend;

      auto cleared = staleFrame();
      gpu.clearRenderTargetView(cleared->createRenderTargetView(), transparent);
      drawInto(*cleared, *image, transform);
      const kvtest::Pixels expected = read(*cleared);

      auto frame = staleFrame();
      frame->clearLater();
      gpu.takePassTimes();
      drawInto(*frame, *image, transform);
      frame->settle();  // kept pictures wait to be drawn together
      uint64_t clears = 0;
      for (const Gpu::PassTime& t : gpu.takePassTimes()) clears += t.kind == "clear" ? t.count : 0;
      EXPECT_EQ(clears, c.replaces ? 0u : 1u);
      EXPECT_FALSE(frame->clearWaiting());
      const kvtest::Pixels got = read(*frame);
      int differing = 0;
      for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
          for (int k = 0; k < 4; ++k) {
            const float a = got.at(x, y)[k], b = expected.at(x, y)[k];
            if (!(a == b) && ++differing <= 3) {
              ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << a << ", " << b;
            }
          }
        }
      }
      EXPECT_EQ(differing, 0);
    }
  }
  gpu.setPassTiming(false);
}

// Drawings by a matrix into an image or the frame: the normal one qualifies; the additive state of blend values
// of 20 and above and the replacing state of the transitions keep the sampled form.
TEST_F(AlignedDrawing, DrawingsByMatrixQualifyOnlyWithTheNormalBlendState) {
  auto& output = effect<Effect::VideoOutput>(object_, 1);
  auto source = kvtest::gpuImage(kWidth, kHeight, patterned);
  const Rgba backdrop = {0.1f, 0.3f, 0.5f, 0.75f};
  struct Case {
    const char* what;
    int kind;  // 0 into an image, 1 into the frame keeping the blend state, 2 replacing
    int32_t blend;
    bool aligned;
  } cases[] = {
      {"into an image", 0, 0, true},
      {"added into an image", 0, 20, false},
      {"into the frame", 1, 0, true},
      {"replacing in the frame", 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutputShaderEffect::DrawState state;
    state.blend = c.blend;
    auto draw = [&] {
      if (c.kind == 0) {
        auto canvas = kvtest::gpuImage(kWidth, kHeight, backdrop);
        output.drawObjectToBuffer(state, *canvas, *source, nullptr);
        return kvtest::readPixels(*canvas);
      }
      auto frame = kvtest::frameOf(kWidth, kHeight, backdrop);
      output.drawImageWithMatrix(state, *frame, *source, c.kind == 1);
      return kvtest::readPixels(*frame);
    };
    expectSamePicture(draw, false, c.aligned);
  }
}

// Kept still pictures drawn on whole pixels wait in the frame and are drawn together; whatever uses the frame
// next (another object's drawing, the backdrop copy of a blend mode, the export's read-back, a read) sees them
// drawn first, in order, more than a stack's worth of them too, and the drawing that found them waiting keeps its
// own bindings. The picture is that of the layers drawn one by one (kept in float between the layers of a stack,
// so a little closer to exact).
TEST_F(AlignedDrawing, WaitingLayersAreDrawnInOrderBeforeAnyOtherUse) {
  std::shared_ptr<const Media::ImageBuffer> pictures[3] = {
      kvtest::halfImage(kWidth, kHeight, patterned),
      kvtest::halfImage(24, 12, [](uint32_t x, uint32_t y) { return patterned(y, x); }),
      kvtest::halfImage(9, 30, [](uint32_t x, uint32_t y) { return patterned(x * 3, y); })};
  auto kept = [&](int i) { return Media::ResourceBuffer::createFromKeptImage(pictures[i]); };
  ASSERT_TRUE(kept(0)->isShared());
  auto turned = kvtest::gpuImage(20, 20, patterned);
  auto at = [](float x, float y, float rotation = 0, int32_t blend = 0) {
    Render::ObjectTransform t;
    t.x = x;
    t.y = y;
    t.rz = rotation;
    t.blendMode = blend;
    return t;
  };
  std::vector<kvtest::Pixels> reads;
  auto draw = [&] {
    reads.clear();
    auto frame = kvtest::frameOf(kWidth, kHeight, {0.1f, 0.3f, 0.5f, 1});
    const bool waits = OutputShaderEffect::alignedDrawing;
    drawInto(*frame, *kept(0), at(0, 0));
    drawInto(*frame, *kept(1), at(-30, 14));  // partly beyond the frame
    EXPECT_EQ(frame->waitingLayers(), waits ? 2u : 0u);
    drawInto(*frame, *turned, at(3, 2, 30));
    EXPECT_EQ(frame->waitingLayers(), 0u);
    for (int i = 0; i < 11; ++i) drawInto(*frame, *kept(1 + i % 2), at(i * 3 - 15.0f - 0.5f * (i % 2), i - 5.0f));
    EXPECT_EQ(frame->waitingLayers(), waits ? 3u : 0u);
    drawInto(*frame, *kept(1), at(4, 0, 0, 3));  // multiplied: its backdrop is a copy of the frame
    drawInto(*frame, *kept(2), at(-7.5f, 3));
    reads.emplace_back(*Media::FrameReadBack(*frame, 10, false).image());
    drawInto(*frame, *kept(1), at(20, -8));
    return kvtest::readPixels(*frame);
  };
  std::vector<kvtest::Pixels> sampledReads;
  expectSamePicture(
      [&] {
        kvtest::Pixels last = draw();
        if (!OutputShaderEffect::alignedDrawing) sampledReads = reads;
        return last;
      },
      false, std::nullopt, 2e-3f);
  ASSERT_EQ(reads.size(), 1u);
  ASSERT_EQ(sampledReads.size(), 1u);
  const float tolerance = kvtest::pictureTolerance(2e-3f);
  for (uint32_t y = 0; y < kHeight; y += 5) {
    for (uint32_t x = 0; x < kWidth; x += 3) {
      for (int k = 0; k < 4; ++k) {
        ASSERT_NEAR(reads[0].at(x, y)[k], sampledReads[0].at(x, y)[k], tolerance) << x << "," << y;
      }
    }
  }
}

// Each count of waiting layers has a shader of its own: stacks of one to eight layers, of two sizes, partly
// beyond the frame on every side, give the picture of the layers drawn one by one, and nothing outside each
// layer's rectangle.
TEST_F(AlignedDrawing, StacksOfEveryCountGiveTheLayersDrawnOneByOne) {
  auto wide = Media::ResourceBuffer::createFromKeptImage(kvtest::halfImage(40, 12, patterned));
  auto tall = Media::ResourceBuffer::createFromKeptImage(
      kvtest::halfImage(10, 30, [](uint32_t x, uint32_t y) { return patterned(y + 5, x * 3); }));
  const float places[8][2] = {{0, 0}, {-30, 14}, {20, -8}, {-3, 2}, {26, 13}, {-14, -5}, {7, 11}, {-27, -16}};
  for (size_t count = 1; count <= Media::RenderBuffer::kLayerStack; ++count) {
    SCOPED_TRACE(count);
    expectSamePicture(
        [&] {
          auto frame = kvtest::frameOf(kWidth, kHeight, {0.1f, 0.3f, 0.5f, 1});
          for (size_t i = 0; i < count; ++i) {
            Render::ObjectTransform t;
            t.x = places[i][0];
            t.y = places[i][1];
            drawInto(*frame, i % 2 ? *tall : *wide, t);
          }
          EXPECT_EQ(frame->waitingLayers(), OutputShaderEffect::alignedDrawing ? count : 0u);
          return kvtest::readPixels(*frame);
        },
        false, std::nullopt, 2e-3f);
  }
}

// A movie picture laid over the whole frame as its first drawing waits as the ground of the kept pictures that
// follow, and one pass draws them all: with no picture over it to eight (two passes then), the frame-sized movie
// and a larger one moved, the picture is that of the movie and the layers drawn one by one over the cleared frame.
TEST_F(AlignedDrawing, MoviesUnderStacksGiveThePicturesDrawnOneByOne) {
  auto wide = Media::ResourceBuffer::createFromKeptImage(kvtest::halfImage(40, 12, patterned));
  auto tall = Media::ResourceBuffer::createFromKeptImage(
      kvtest::halfImage(10, 30, [](uint32_t x, uint32_t y) { return patterned(y + 5, x * 3); }));
  const float places[9][2] = {{0, 0},  {-30, 14}, {20, -8}, {-3, 2},  {26, 13},
                              {-14, -5}, {7, 11},   {-27, -16}, {5, 5}};
  struct Movie {
    uint32_t w, h;
    float x, y;
  } movies[] = {{kWidth, kHeight, 0, 0}, {kWidth + 6, kHeight + 4, 1, -1}};
  for (const Movie& m : movies) {
    auto movie = moviePicture(m.w, m.h);
    for (size_t count = 0; count <= Media::RenderBuffer::kLayerStack + 1; ++count) {
      SCOPED_TRACE("movie " + std::to_string(m.w) + ", layers " + std::to_string(count));
      expectSamePicture(
          [&] {
            auto frame = kvtest::frameOf(kWidth, kHeight, {0.1f, 0.3f, 0.5f, 1});
            frame->clearLater();
            Render::ObjectTransform t;
            t.x = m.x;
            t.y = m.y;
            drawInto(*frame, *movie, t);
            EXPECT_EQ(frame->basePlanesWaiting(), OutputShaderEffect::alignedDrawing.load());
            for (size_t i = 0; i < count; ++i) {
              t.x = places[i][0];
              t.y = places[i][1];
              drawInto(*frame, i % 2 ? *tall : *wide, t);
            }
            return kvtest::readPixels(*frame);
          },
          true, std::nullopt, 2e-3f);
    }
  }
}

// Stacks of changing size and places, frame after frame, leave nothing behind in the driver: a branch on the
// stack's constants alone once had every frame's pass compiled anew and kept (about a megabyte each).
TEST_F(AlignedDrawing, StacksInNewPlacesKeepNoMoreMemory) {
  auto picture = Media::ResourceBuffer::createFromKeptImage(kvtest::halfImage(24, 12, patterned));
  auto frame = kvtest::frameOf(kWidth, kHeight, {0.1f, 0.3f, 0.5f, 1});
  Render::ObjectTransform t;
  auto held = [] {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<int64_t>(m.uordblks + m.hblkhd);
  };
  int64_t before = 0;
  for (int n = 0; n < 48; ++n) {
    if (n == 8) before = held();
    frame->clearLater();
    for (int i = 0; i <= n % 3; ++i) {
      t.x = static_cast<float>(n % 7 - 3 + i * 5);
      t.y = static_cast<float>(n % 5 - 2 - i * 3);
      drawInto(*frame, *picture, t);
    }
    (void)kvtest::readPixels(*frame);
  }
  EXPECT_LT(held() - before, int64_t(8) << 20);
}

}  // namespace
