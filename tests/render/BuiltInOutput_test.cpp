#include <algorithm>
#include <array>
#include <cmath>

#include "effects/EffectCatalogue.h"
#include "effects/output/BasicOutput.h"
#include "render/RenderTestSupport.h"

// Frames rendered through the walk and the built-in output stage ("標準描画"), the test source standing in for
// the image objects.
namespace {

using kvtest::Pixels;
using kvtest::Rgba;
using kvtest::near;
using namespace kvtest::render;

void registerWithBuiltIns(Effect::EffectService& registry) {
  Effect::EffectCatalogue::registerFirstEffects(registry);
  registry.registerEffect<ColorSource>();
}

class BuiltInOutput : public RenderFixture {
 protected:
  BuiltInOutput() : RenderFixture(&registerWithBuiltIns) {}

  // A colour rectangle drawn by the built-in output, placed by its items.
  struct Placed {
    std::shared_ptr<Edit::Object> object;
    ColorSource* source;
    Effect::BasicOutput* output;
  };
  Placed image(int32_t layer, uint32_t w, uint32_t h, const Rgba& color) {
    auto [object, source] = add<ColorSource>(names::kColor, layer, 0, 30);
    source->width = w;
    source->height = h;
    source->color = color;
    auto* output = dynamic_cast<Effect::BasicOutput*>(object->effects.at(1).get());
    EXPECT_NE(output, nullptr);
    return {object, source, output};
  }
};

TEST_F(BuiltInOutput, ImageObjectsArePlacedByTheStandardOutputsItems) {
  Placed a = image(0, 16, 8, {1, 0, 0, 1});
  a.output->x.setValueAt(-12, 0);
  a.output->y.setValueAt(6, 0);
  a.output->transparency.setValueAt(25, 0);
  Placed b = image(1, 8, 4, {0, 0, 1, 1});
  b.output->x.setValueAt(10, 0);
  b.output->zoom.setValueAt(200, 0);
  b.output->rotationZ.setValueAt(90, 0);
  const Pixels frame = render(0);
  // a: 16 x 8 at (-12, 6), three quarters opaque.
  EXPECT_TRUE(near(frame.at(32 - 12, 18 + 6), {0.75f, 0, 0, 0.75f}));
  EXPECT_TRUE(near(frame.at(32 - 12 - 7, 18 + 6 + 3), {0.75f, 0, 0, 0.75f}));
  EXPECT_TRUE(near(frame.at(32 - 12 - 9, 18 + 6), {0, 0, 0, 0}));
  // b: 8 x 4 doubled and turned: 8 wide and 16 high at (10, 0).
  EXPECT_TRUE(near(frame.at(42, 18), {0, 0, 1, 1}));
  EXPECT_TRUE(near(frame.at(42 + 2, 18 + 6), {0, 0, 1, 1}));  // the outermost pixels blend with the border
  EXPECT_TRUE(near(frame.at(42 + 5, 18), {0, 0, 0, 0}));
  EXPECT_TRUE(near(frame.at(42, 18 + 9), {0, 0, 0, 0}));
  EXPECT_TRUE(near(frame.at(2, 2), {0, 0, 0, 0}));
}

// The composition modes of two overlapping objects, against the modes' arithmetic on premultiplied colours
// (source S with alpha a over the frame's D, Dm = D x a; the result drawn "over").
TEST_F(BuiltInOutput, OverlappingObjectsComposeInEveryBlendMode) {
  const Rgba back = {0.2f, 0.4f, 0.6f, 1.0f};
  const Rgba front = {0.6f, 0.3f, 0.9f, 0.5f};  // straight colour
  Placed below = image(0, 64, 36, back);
  Placed above = image(1, 16, 8, front);
  const float a = front[3];
  const std::array<float, 3> S = {front[0] * a, front[1] * a, front[2] * a};
  const std::array<float, 3> D = {back[0], back[1], back[2]};
  auto luma = [](std::array<float, 3> c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; };
  auto chroma = [](std::array<float, 3> c) {
    return std::array<float, 2>{-0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2],
                                0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2]};
  };
  auto rgb = [](float y, std::array<float, 2> c) {
    return std::array<float, 3>{y + 1.402f * c[1], y - 0.344f * c[0] - 0.714f * c[1], y + 1.772f * c[0]};
  };
  for (int mode = 0; mode <= 12; ++mode) {
    std::array<float, 3> C;
    std::array<float, 3> Dm;
    for (int k = 0; k < 3; ++k) Dm[k] = D[k] * a;
    for (int k = 0; k < 3; ++k) {
      const float s = S[k], d = D[k], m = Dm[k];
      switch (mode) {
        case 1: C[k] = s + m; break;                                   // add
        case 2: C[k] = m - s; break;                                   // subtract
        case 3: C[k] = s * d; break;                                   // multiply
        case 4: C[k] = s + d * (a - s); break;                         // screen
        case 5: C[k] = d < 0.5f ? 2 * s * d : 2 * (s + d * (a - s)) - a; break;  // overlay
        case 6: C[k] = std::max(s, m); break;                          // lighten
        case 7: C[k] = std::min(s, m); break;                          // darken
        case 10: C[k] = std::clamp(s + m - a, 0.0f, a); break;
        case 11: C[k] = std::clamp(2 * s + m - a, 0.0f, a); break;
        case 12: C[k] = std::fabs(m - s); break;                       // difference
        default: C[k] = s; break;
      }
    }
    if (mode == 8) C = rgb(luma(S), chroma(Dm));  // the source's luminance with the frame's colour
    if (mode == 9) C = rgb(luma(Dm), chroma(S));  // the frame's luminance with the source's colour
    above.output->blend.value = mode;
    const Pixels frame = render(0);
    const Rgba expected = {C[0] + D[0] * (1 - a), C[1] + D[1] * (1 - a), C[2] + D[2] * (1 - a), 1};
    const float tolerance = kvtest::pictureTolerance(2e-3f);  // the inputs' rounding and the conversions' constants
    const Rgba got = frame.at(32, 18);
    // As the frame holds it: an 8-bit frame keeps 0..1 only.
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(got[k], kvtest::quantize(expected[k]), tolerance) << "mode " << mode << " channel " << k;
    }
    EXPECT_TRUE(near(frame.at(4, 4), back)) << "mode " << mode;
  }
}

// The scene: many image objects over each other, rendered to one picture through the walk and read back.
TEST_F(BuiltInOutput, ASceneOfImageObjectsRendersToAPicture) {
  scene().videoWidth = 160;
  scene().videoHeight = 90;
  for (int i = 0; i < 8; ++i) {
    Placed p = image(i, 20, 20, {i % 2 ? 1.0f : 0.0f, i % 3 ? 1.0f : 0.0f, 1.0f, 1.0f});
    p.output->x.setValueAt(-70 + i * 20, 0);
    p.output->y.setValueAt(-30 + i * 8, 0);
  }
  std::promise<std::shared_ptr<Media::ImageBuffer>> done;
  video().requestRenderingFrame(Render::RenderTaskType::OneOff, 10,
                                [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                  done.set_value(buffer.createImageBuffer(87, false));
                                });
  std::shared_ptr<Media::ImageBuffer> picture = done.get_future().get();
  ASSERT_EQ(picture->width, 160u);
  ASSERT_EQ(picture->height, 90);
  ASSERT_EQ(picture->format, 87);
  for (int i = 0; i < 8; ++i) {
    const int x = 80 - 70 + i * 20, y = 45 - 30 + i * 8;
    const uint8_t* bgra = picture->row(y) + 4 * x;
    EXPECT_EQ(bgra[0], 255) << i;
    EXPECT_EQ(bgra[1], i % 3 ? 255 : 0) << i;
    EXPECT_EQ(bgra[2], i % 2 ? 255 : 0) << i;
    EXPECT_EQ(bgra[3], 255) << i;
  }
  EXPECT_EQ(picture->row(0)[3], 0);  // a corner nothing covers
}

}  // namespace
