/*
 * Checks the built-in pixel shaders by drawing small GPU images and comparing each read-back pixel
 * with a formula worked out on the CPU. Every test fills a 16-byte constant block whose slots hold
 * floats or integers, turns it into a GPU buffer with block(), then either binds it to pixel slot
 * 0 or passes it to draw, draws into a target and reads the pixels back. compose() gives the
 * composition modes in double precision so one table test can check each mode over several source
 * and frame colours. The other tests cover skipped transparent sources, offsets, double and
 * sampled copies, reductions, resampling and the luminance mask.
 */
#include <cmath>
#include <functional>

#include "media/gpu/GpuPixels.h"
#include "media/gpu/MediaGpuTest.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/PixelShader.h"
#include "platform/gpu/Buffer.h"

namespace {

using kvtest::Rgba;
using Resource::ShaderList;
using BuiltInShaders = kvtest::MediaGpuTest;

// Sixteen bytes, the size of one constant register; the union lets a test write integer slots over
// a block made by floats(), such as a mode in slot 0 next to an alpha in slot 1.
struct Block16 {
  union {
    float f[4];
    int32_t i[4];
  };
};
// Uploads the block's 16 bytes as a constant buffer; the shared pointer can then be bound at slot
// 0 or handed to a draw call.
std::shared_ptr<Gpu::Buffer> block(const Block16& data) {
  std::shared_ptr<Gpu::Buffer> buffer;
  Media::ConstantBufferCommon::create(buffer, &data, sizeof(data));
  return buffer;
}
// Unset slots are zero, so floats(0, 1) followed by k.i[0] = 8 gives mode 8 with alpha 1.0 in slot
// 1.
Block16 floats(float a, float b = 0, float c = 0, float d = 0) {
  Block16 k;
  k.f[0] = a, k.f[1] = b, k.f[2] = c, k.f[3] = d;
  return k;
}

// The composition modes on the CPU, from half-float inputs, in double precision.
Rgba compose(int mode, const Rgba& src, const Rgba& dst) {
  // S and D are the premultiplied source and frame colours, a the source alpha and Da the frame
  // alpha; both inputs are already half-float values.
  double S[3] = {src[0], src[1], src[2]}, D[3] = {dst[0], dst[1], dst[2]}, a = src[3], Da = dst[3];
  double C[3];
  auto luma = [](const double c[3]) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; };
  auto cb = [](const double c[3]) { return -0.169 * c[0] - 0.331 * c[1] + 0.5 * c[2]; };
  auto cr = [](const double c[3]) { return 0.5 * c[0] - 0.419 * c[1] - 0.081 * c[2]; };
  auto rgb = [&](double y, double b, double r) {
    C[0] = y + 1.402 * r;
    C[1] = y - 0.344 * b - 0.714 * r;
    C[2] = y + 1.772 * b;
  };
  // The frame colour scaled by the source alpha, so modes that add frame colour stay premultiplied
  // by a; a frame red of 0.25 under a source alpha of 0.5 gives 0.125.
  double Dm[3] = {D[0] * a, D[1] * a, D[2] * a};
  // For modes 20 to 22: sum (or "over") source and frame, divide, scale to the target alpha A,
  // then subtract the frame so the result is the change the additive blend adds. Mode 20 with a =
  // 0.5 and Da = 0.75 gives A = 1 and divisor 1.25, so the alpha change is 1.25 / 1.25 - 0.75 =
  // 0.25 and the frame ends at 1.
  auto union4 = [&](double A, double divisor, bool over) {
    Rgba out;
    double m[4], s[4] = {S[0], S[1], S[2], a}, d[4] = {D[0], D[1], D[2], Da};
    for (int k = 0; k < 4; ++k) m[k] = over ? d[k] * (1 - a) + s[k] : d[k] + s[k];
    // The "over" variant divides by its own alpha m[3] = Da (1 - a) + a, so the divisor argument
    // is unused there.
    double div = over ? m[3] : divisor;
    for (int k = 0; k < 4; ++k) out[k] = float(m[k] / div * A - d[k]);
    return out;
  };
  switch (mode) {
    case 20:
      return union4(std::min(Da + a, 1.0), Da + a, false);
    case 21:
      return union4(std::min(Da + a, 1.0), 0, true);
    case 22:
      return union4(std::max(Da, a), Da + a, false);
    // Keeps the unpremultiplied source colour at the frame alpha left after removing the source's;
    // a = 0.5 and Da = 0.75 give A = 0.25 and an alpha change of -0.5.
    case 23: {
      double A = std::max(Da - a, 0.0);
      return {float(S[0] / a * A - D[0]), float(S[1] / a * A - D[1]), float(S[2] / a * A - D[2]), float(A - Da)};
    }
    // Mode 8 keeps the source's brightness and takes colour from the frame; mode 9 swaps the
    // roles.
    case 8:
      rgb(luma(S), cb(Dm), cr(Dm));
      break;
    case 9:
      rgb(luma(Dm), cb(S), cr(S));
      break;
    // Per-channel modes; mode 0 and any unknown value fall to the default, which returns the
    // source colour unchanged.
    default:
      for (int k = 0; k < 3; ++k) {
        double s = S[k], d = D[k], dm = Dm[k];
        switch (mode) {
          case 1:
            C[k] = s + dm;
            break;
          case 2:
            C[k] = dm - s;
            break;
          case 3:
            C[k] = s * d;
            break;
          case 4:
            C[k] = s + d * (a - s);
            break;
          case 5:
            // With s = 0.375 and d = 0.25 the first branch gives 2 x 0.375 x 0.25 = 0.1875; frame
            // values of 0.5 and above take the second branch.
            C[k] = d < 0.5 ? 2 * s * d : 2 * (s + d * (a - s)) - a;
            break;
          case 6:
            C[k] = std::max(s, dm);
            break;
          case 7:
            C[k] = std::min(s, dm);
            break;
          case 10:
            // Modes 10 and 11 clamp to 0..a so the premultiplied colour never exceeds the source
            // alpha.
            C[k] = std::clamp(s + dm - a, 0.0, a);
            break;
          case 11:
            C[k] = std::clamp(2 * s + dm - a, 0.0, a);
            break;
          case 12:
            C[k] = std::fabs(dm - s);
            break;
          default:
            C[k] = s;
            break;
        }
      }
  }
  // Outside modes 20 to 23 the result keeps the source alpha; the blend state supplies the frame's
  // share afterwards.
  return {float(C[0]), float(C[1]), float(C[2]), float(a)};
}

// A table of the composition modes over a few premultiplied source and frame colours: values 0 to 12 (and an
// unknown value) drawn "over" with blend state 0 make C x alpha + D (1 - a x alpha); values 20 to 23 drawn with
// the pure addition make D + alpha (new - D).
TEST_F(BuiltInShaders, CompositionModesMatchTheirFormulas) {
  struct Pair {
    Rgba source, frame;
  } pairs[] = {
      {{0.375f, 0.25f, 0.125f, 0.5f}, {0.25f, 0.5f, 0.625f, 0.75f}},
      {{0.5f, 0.75f, 0.25f, 1.0f}, {0.125f, 0.75f, 0.375f, 1.0f}},
      {{0.1875f, 0.0625f, 0.3125f, 0.375f}, {0, 0, 0, 0}},
      {{0.5625f, 0.4375f, 0.0625f, 0.625f}, {0.6875f, 0.25f, 0.8125f, 0.875f}},
  };
  // 15 is not a mode compose() knows, so it checks that an unknown value behaves like mode 0.
  const int modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 21, 22, 23, 15};
  Media::PixelShader& shader = builtIn(ShaderList::kBlendComposition);
  for (const Pair& p : pairs) {
    auto source = kvtest::gpuImage(2, 2, p.source);
    auto frameCopy = kvtest::gpuImage(2, 2, p.frame);
    for (int mode : modes) {
      for (float alpha : {1.0f, 0.75f}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << ", alpha " << alpha << ", source alpha " << p.source[3]
                                        << ", frame alpha " << p.frame[3]);
        auto frame = kvtest::frameOf(2, 2, p.frame);
        // Slot 1 carries the draw alpha; slot 0 is overwritten with the mode as an integer on the
        // next line.
        Block16 k = floats(0, alpha);
        k.i[0] = mode;
        auto constants = block(k);
        // Modes 20 to 23 yield a difference to add to the frame, so they use the additive blend
        // state; all others use premultiplied "over".
        bool additive = mode >= 20 && mode <= 23;
        service->context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
        // The shader reads the frame's colour from frameCopy, a separate image holding the same
        // colour, while frame is the target being written.
        shader.draw(*frame, *source, *frameCopy,
                    resources->blendStates.get(additive ? Shader::BlendStateList::kAdd
                                                        : Shader::BlendStateList::kPremultipliedOver));
        Rgba c = compose(mode, p.source, p.frame), want;
        for (int i = 0; i < 4; ++i) {
          // For "over", source alpha 0.5 at draw alpha 0.75 keeps 1 - 0.375 = 0.625 of the frame.
          want[i] = additive ? p.frame[i] + alpha * c[i] : c[i] * alpha + p.frame[i] * (1 - p.source[3] * alpha);
        }
        // Each image is one uniform colour, so any one pixel stands for the whole draw.
        EXPECT_TRUE(kvtest::near(kvtest::readPixels(*frame).at(1, 0), want));
      }
    }
  }
}

TEST_F(BuiltInShaders, CompositionSkipsTransparentSourcesAndReadsTheSourceAtTheOffset) {
  const Rgba frameColor = {0.25f, 0.5f, 0.75f, 1};
  auto frameCopy = kvtest::gpuImage(4, 1, frameColor);
  // Alpha below 0.001 in column 0 and 3; opaque red in columns 1 and 2.
  auto source = kvtest::gpuImage(4, 1, [](uint32_t x, uint32_t) {
    // Columns 0 and 3 hold alpha 0.0004, below the 0.001 limit named above.
    return x == 1 || x == 2 ? Rgba{1, 0, 0, 1} : Rgba{0.0004f, 0.0004f, 0.0004f, 0.0004f};
  });
  for (int mode : {0, 3, 20}) {
    auto frame = kvtest::frameOf(4, 1, frameColor);
    Block16 k = floats(0, 1);
    k.i[0] = mode;
    auto constants = block(k);
    service->context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
    builtIn(ShaderList::kBlendComposition)
        .draw(*frame, *source, *frameCopy, resources->blendStates.get(mode == 20 ? 17 : 0));
    kvtest::Pixels pixels = kvtest::readPixels(*frame);
    EXPECT_EQ(pixels.at(0, 0), frameColor) << mode;
    EXPECT_EQ(pixels.at(3, 0), frameColor) << mode;
    // The opaque red columns must change the frame, proving the unchanged columns were skipped and
    // not merely blended to the same value.
    EXPECT_NE(pixels.at(1, 0), frameColor) << mode;
  }
  // Offset (-1, 0): pixel x reads the source at x - 1, the frame at x.
  auto frame = kvtest::frameOf(4, 1, frameColor);
  Block16 k = floats(0, 1);
  k.i[0] = 0;
  // Slots 2 and 3 hold the x and y offset as integers; slot 1 still holds draw alpha 1.
  k.i[2] = -1;
  k.i[3] = 0;
  auto constants = block(k);
  service->context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
  builtIn(ShaderList::kOffsetBlendComposition).draw(*frame, *source, *frameCopy, resources->blendStates.get(0));
  kvtest::Pixels pixels = kvtest::readPixels(*frame);
  // Pixel 1 reads source column 0, which is nearly transparent, so the frame survives; pixels 2
  // and 3 read the red columns 1 and 2.
  EXPECT_EQ(pixels.at(1, 0), frameColor);
  EXPECT_EQ(pixels.at(2, 0), (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(pixels.at(3, 0), (Rgba{1, 0, 0, 1}));
}

TEST_F(BuiltInShaders, BlendModeEightWithEqualColoursReproducesTheSource) {
  const Rgba c = {0.5f, 0.25f, 0.125f, 1};
  auto source = kvtest::gpuImage(1, 1, c);
  auto frame = kvtest::frameOf(1, 1, c);
  Block16 k = floats(0, 1);
  k.i[0] = 8;
  auto constants = block(k);
  service->context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
  auto copy = kvtest::gpuImage(1, 1, c);
  // Mode 8 takes brightness from the source and colour from the frame; with both equal and alpha 1
  // the conversion there and back should reproduce the colour, drawn with blend state 3.
  builtIn(ShaderList::kBlendComposition).draw(*frame, *source, *copy, resources->blendStates.get(3));
  // The YCbCr coefficients round-trip to within 0.1 %.
  Rgba got = kvtest::readPixels(*frame).at(0, 0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c[i], 2e-3) << i;
}

// The per-pixel passes over one small image holding values inside and outside 0..1.
TEST_F(BuiltInShaders, PerPixelPassesFollowTheirFormulas) {
  auto texel = [](uint32_t x, uint32_t y) {
    // Column 0 has red -0.25, below 0; green rises with y and alpha with x, reaching 1.0.
    return Rgba{0.25f * float(x) - 0.25f, 0.5f + 0.25f * float(y), 0.125f * float(x + y), 0.25f + 0.25f * float(x)};
  };
  const uint32_t w = 4, h = 3;
  auto source = kvtest::gpuImage(w, h, texel);
  // Expected texel as stored at half precision, and zero outside the image, which is what the
  // unclamped offset reads expect past the border.
  auto q = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= int(w) || y >= int(h)) return Rgba{0, 0, 0, 0};
    return kvtest::quantize(texel(x, y));
  };
  auto luma = [](const Rgba& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; };
  const Rgba color = {0.25f, 0.5f, 0.75f, 0.5f};
  struct Case {
    int shader;
    Block16 constants;
    std::function<Rgba(int x, int y)> expected;
  };
  Block16 offset = floats(0);
  // Offset (1, -1): output (x, y) reads source (x + 1, y - 1).
  offset.i[0] = 1, offset.i[1] = -1;
  Block16 offsetAlpha = floats(0.5f);
  // Slot 0 is the alpha factor 0.5; integer slots 1 and 2 give the offset (-1, 1).
  offsetAlpha.i[1] = -1, offsetAlpha.i[2] = 1;
  const Case cases[] = {
      {ShaderList::kCopy, {}, q},
      {ShaderList::kColorFill, floats(color[0], color[1], color[2], color[3]), [&](int, int) { return color; }},
      {ShaderList::kWhiteFill,
       {},
       [](int, int) {
         return Rgba{1, 1, 1, 1};
       }},
      {ShaderList::kOffsetCopy, offset, [&](int x, int y) { return q(x + 1, y - 1); }},
      {ShaderList::kClampedOffsetCopy, offset,
       [&](int x, int y) { return q(std::clamp(x + 1, 0, int(w) - 1), std::clamp(y - 1, 0, int(h) - 1)); }},
      {ShaderList::kColorByAlpha, floats(color[0], color[1], color[2], color[3]),
       [&](int x, int y) {
         float a = q(x, y)[3];
         return Rgba{color[0] * a, color[1] * a, color[2] * a, color[3] * a};
       }},
      {ShaderList::kAlphaScale, floats(0.5f),
       [&](int x, int y) {
         Rgba t = q(x, y);
         return Rgba{t[0] * 0.5f, t[1] * 0.5f, t[2] * 0.5f, t[3] * 0.5f};
       }},
      {ShaderList::kOffsetAlphaScale, offsetAlpha,
       [&](int x, int y) {
         Rgba t = q(x - 1, y + 1);
         return Rgba{t[0] * 0.5f, t[1] * 0.5f, t[2] * 0.5f, t[3] * 0.5f};
       }},
      {ShaderList::kPremultiply,
       {},
       [&](int x, int y) {
         Rgba t = q(x, y);
         return Rgba{t[0] * t[3], t[1] * t[3], t[2] * t[3], t[3]};
       }},
      {ShaderList::kUnpremultiply,
       {},
       [&](int x, int y) {
         Rgba t = q(x, y);
         return Rgba{t[0] / t[3], t[1] / t[3], t[2] / t[3], t[3]};
       }},
      {ShaderList::kOpaque,
       {},
       [&](int x, int y) {
         Rgba t = q(x, y);
         return Rgba{t[0], t[1], t[2], 1};
       }},
      {ShaderList::kPremultipliedClamp,
       {},
       [&](int x, int y) {
         Rgba t = q(x, y);
         for (float& v : t) v = std::min(t[3], std::max(v, 0.0f));
         return t;
       }},
      {ShaderList::kSaturate,
       {},
       [&](int x, int y) {
         Rgba t = q(x, y);
         for (float& v : t) v = std::clamp(v, 0.0f, 1.0f);
         return t;
       }},
      {ShaderList::kBrightPass, floats(0.5f, 2.0f, 0.75f),
       [&](int x, int y) {
         Rgba t = q(x, y);
         // Slots hold threshold 0.5, gain 2 and cap 0.75: a luma of 0.75 gives k = 0.5, halving
         // the colour and setting alpha 0.5.
         float k = std::max(luma(t) - 0.5f, 0.0f) * 2.0f;
         return Rgba{std::min(t[0] * k, 0.75f), std::min(t[1] * k, 0.75f), std::min(t[2] * k, 0.75f),
                     std::min(k, 1.0f)};
       }},
      {ShaderList::kExponentialEncode, floats(2.0f),
       [&](int x, int y) {
         Rgba t = q(x, y);
         // Colour is clamped to 0..1, doubled, raised by 1 and exponentiated, so 0.5 becomes e
         // squared; alpha passes through.
         for (int i = 0; i < 3; ++i) t[i] = std::exp(std::clamp(t[i], 0.0f, 1.0f) * 2.0f + 1.0f);
         return t;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shader " << c.shader);
    Media::ResourceBuffer target(w, h);
    // The constant block goes straight to draw; no blend state is given.
    builtIn(c.shader).draw(target, *source, block(c.constants), nullptr);
    kvtest::Pixels pixels = kvtest::readPixels(target);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) EXPECT_TRUE(kvtest::near(pixels.at(x, y), c.expected(x, y))) << x << "," << y;
    }
  }

  // The logarithmic decode undoes the exponential encode of values in 0..1 (base 2, inverse 0.5).
  Media::ResourceBuffer encoded(w, h), decoded(w, h);
  builtIn(ShaderList::kExponentialEncode).draw(encoded, *source, block(floats(2.0f)), nullptr);
  builtIn(ShaderList::kLogarithmicDecode).draw(decoded, encoded, block(floats(0.5f)), nullptr);
  kvtest::Pixels pixels = kvtest::readPixels(decoded);
  for (uint32_t x = 0; x < w; ++x) {
    Rgba t = q(x, 1);
    // Only row 1 is compared, against the clamped original, since the encode clamped the input
    // first.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixels.at(x, 1)[i], std::clamp(t[i], 0.0f, 1.0f), 4e-3) << x;
  }
}

TEST_F(BuiltInShaders, DoubleCopyAndSampledCopy) {
  auto a = kvtest::gpuImage(2, 2, Rgba{0.25f, 0, 0, 1});
  auto b = kvtest::gpuImage(2, 2, Rgba{0, 0.75f, 0, 1});
  Media::ResourceBuffer first(2, 2), second(2, 2);
  {
    // Binds two targets and two source views by hand under the service lock, so one draw writes
    // both images at once.
    auto lock = service->lock();
    std::shared_ptr<Gpu::RenderTargetView> targets[2] = {first.createRenderTargetView(),
                                                         second.createRenderTargetView()};
    service->context->setRenderTargets(2, targets);
    service->context->setViewport({0, 0, 2, 2, 0, 1});
    std::shared_ptr<Gpu::ShaderResourceView> views[2] = {a->createShaderResourceView(), b->createShaderResourceView()};
    service->context->setShaderResources(Gpu::ShaderStage::kPixel, 0, 2, views);
    builtIn(ShaderList::kDoubleCopy).drawFunction(&builtIn(ShaderList::kDoubleCopy), nullptr, nullptr);
    // Clears both bindings before leaving the lock, so the images are no longer bound when read
    // back.
    std::shared_ptr<Gpu::ShaderResourceView> none[2];
    service->context->setShaderResources(Gpu::ShaderStage::kPixel, 0, 2, none);
    service->context->setRenderTargets(0, nullptr);
  }
  EXPECT_EQ(kvtest::readPixels(first).at(1, 1), (Rgba{0.25f, 0, 0, 1}));
  EXPECT_EQ(kvtest::readPixels(second).at(1, 1), (Rgba{0, 0.75f, 0, 1}));

  // The sampled copy reads at the texture coordinate of the textured full-frame quad: texel centres here.
  auto gradient = kvtest::gpuImage(4, 2, [](uint32_t x, uint32_t y) {
    return Rgba{0.25f * float(x), 0.5f * float(y), 0, 1};
  });
  Media::ResourceBuffer sampled(4, 2);
  // The sampled copy samples through slot 0; sampling a linear filter exactly at texel centres
  // returns the texels unchanged, so pixel (3, 1) is (0.75, 0.5).
  service->bindPixelSampler0(resources->samplerStates.get(Shader::SamplerStateList::kLinearClamp));
  builtIn(ShaderList::kSampledCopy).draw(sampled, *gradient, nullptr);
  kvtest::Pixels pixels = kvtest::readPixels(sampled);
  EXPECT_EQ(pixels.at(3, 1), (Rgba{0.75f, 0.5f, 0, 1}));
  EXPECT_EQ(pixels.at(0, 0), (Rgba{0, 0, 0, 1}));
}

// Horizontal and vertical means over runs of texels, clamped at the edges (the last output column of a step-4
// reduction of 10 columns averages 8, 9, 9, 9).
TEST_F(BuiltInShaders, ReductionsAverageRunsClampedToTheSource) {
  auto source = kvtest::gpuImage(10, 6, [](uint32_t x, uint32_t y) { return Rgba{float(x), float(y), 0, 1}; });
  Block16 horizontal = floats(0);
  // Step 4 from column 0: output column x averages source columns 4x to 4x + 3, so column 0 is (0
  // + 1 + 2 + 3) / 4 = 1.5.
  horizontal.i[0] = 4, horizontal.i[1] = 0;
  Media::ResourceBuffer across(3, 6);
  builtIn(ShaderList::kReduceHorizontal).draw(across, *source, block(horizontal), nullptr);
  kvtest::Pixels h = kvtest::readPixels(across);
  EXPECT_EQ(h.at(0, 2), (Rgba{1.5f, 2, 0, 1}));
  EXPECT_EQ(h.at(1, 2), (Rgba{5.5f, 2, 0, 1}));
  EXPECT_EQ(h.at(2, 5), (Rgba{8.75f, 5, 0, 1}));

  Block16 vertical = floats(0);
  vertical.i[0] = 2, vertical.i[1] = -1;  // rows 2y - 1 and 2y
  // Ten columns and four rows: each output row covers two source rows at step 2 starting one row
  // up.
  Media::ResourceBuffer down(10, 4);
  builtIn(ShaderList::kReduceVertical).draw(down, *source, block(vertical), nullptr);
  kvtest::Pixels v = kvtest::readPixels(down);
  EXPECT_EQ(v.at(3, 0), (Rgba{3, 0, 0, 1}));     // rows -1 (clamped to 0) and 0
  EXPECT_EQ(v.at(3, 1), (Rgba{3, 1.5f, 0, 1}));  // rows 1 and 2
  EXPECT_EQ(v.at(9, 3), (Rgba{9, 5, 0, 1}));     // rows 5 and 6 (clamped to 5)
}

// Resampling by inverse ratios whose samples fall on texel centres or on exact quarter positions: a 2 x 2 mean
// when halving, one bilinear sample when doubling, and 3 x 2 samples for (3, 1).
TEST_F(BuiltInShaders, ResampleAveragesOverThePixelsFootprint) {
  // Values are multiples of one eighth, so the source stores them without loss at half precision.
  auto value = [](uint32_t x, uint32_t y) { return float((x * 7 + y * 3) % 8) / 8.0f; };
  auto source = kvtest::gpuImage(12, 8, [&](uint32_t x, uint32_t y) { return Rgba{value(x, y), 0, 0, 1}; });
  // Clamps coordinates to the image the way the clamp sampler does.
  auto at = [&](int x, int y) { return double(kvtest::quantize(value(std::clamp(x, 0, 11), std::clamp(y, 0, 7)))); };
  service->bindPixelSampler0(resources->samplerStates.get(Shader::SamplerStateList::kLinearClamp));
  struct Case {
    float rx, ry;
    uint32_t w, h;
    std::function<double(int x, int y)> expected;
  } cases[] = {
      {2, 2, 6, 4,
       [&](int x, int y) {
         return (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4;
       }},
      {0.5f, 0.5f, 8, 8,
       [&](int x, int y) {
         // Output pixel x samples texel coordinate (x + 0.5) / 2: weights 1/4 and 3/4 between neighbours.
         auto axis = [](int p, int* lo, double* wHi) {
           // Output p = 0 gives t = -0.25, so lo = -1 (clamped to texel 0) and the upper neighbour
           // weighs 0.75.
           double t = (p + 0.5) / 2 - 0.5;
           *lo = int(std::floor(t));
           *wHi = t - *lo;
         };
         int x0, y0;
         double wx, wy;
         axis(x, &x0, &wx);
         axis(y, &y0, &wy);
         return (at(x0, y0) * (1 - wx) + at(x0 + 1, y0) * wx) * (1 - wy) +
                (at(x0, y0 + 1) * (1 - wx) + at(x0 + 1, y0 + 1) * wx) * wy;
       }},
      {3, 1, 4, 8,
       [&](int x, int y) {
         double sum = 0;
         for (int i = 0; i < 3; ++i) {
           int c = 3 * x + i;
           // Three columns 3x to 3x + 2 are averaged, each spread over rows y - 1, y and y + 1
           // with weights 1/8, 3/4 and 1/8.
           sum += 0.125 * at(c, y - 1) + 0.75 * at(c, y) + 0.125 * at(c, y + 1);
         }
         return sum / 3;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "inverse ratio " << c.rx << ", " << c.ry);
    Media::ResourceBuffer target(c.w, c.h);
    builtIn(ShaderList::kResample).draw(target, *source, block(floats(c.rx, c.ry)), nullptr);
    kvtest::Pixels pixels = kvtest::readPixels(target);
    for (uint32_t y = 0; y < c.h; ++y) {
      for (uint32_t x = 0; x < c.w; ++x) {
        float want = float(c.expected(int(x), int(y)));
        // Bilinear weights are quantised by the sampler (8 bits on the software driver).
        EXPECT_NEAR(pixels.at(x, y)[0], want, kvtest::halfTolerance(want) + 1.0 / 512) << x << "," << y;
      }
    }
  }
}

// The darkness of the image between the limits, smoothed: black with alpha m^2 (3 - 2m); equal limits make a
// hard edge.
TEST_F(BuiltInShaders, LuminanceMaskFollowsTheImagesDarkness) {
  auto grey = [](uint32_t x, uint32_t y) { return float(x + 4 * y) / 15.0f; };
  auto source = kvtest::gpuImage(4, 4, [&](uint32_t x, uint32_t y) {
    return Rgba{grey(x, y), grey(x, y), grey(x, y), 1};
  });
  // Point sampling reads each texel exactly, so the mask depends only on that texel.
  service->bindPixelSampler0(resources->samplerStates.get(Shader::SamplerStateList::kPointClamp));
  for (auto [low, high] : {std::pair{0.25f, 0.75f}, std::pair{0.5f, 0.5f}}) {
    Media::ResourceBuffer target(4, 4);
    builtIn(ShaderList::kLuminanceMask).draw(target, *source, block(floats(low, high, 1, 1)), nullptr);
    kvtest::Pixels pixels = kvtest::readPixels(target);
    for (uint32_t y = 0; y < 4; ++y) {
      for (uint32_t x = 0; x < 4; ++x) {
        float g = kvtest::quantize(grey(x, y));
        // The three channels are equal, so the luma is the grey times the sum of the coefficients.
        float darkness = 1 - (0.299f + 0.587f + 0.114f) * g;
        float m =
            high != low ? std::clamp((darkness - low) / (high - low), 0.0f, 1.0f) : (darkness >= low ? 1.0f : 0.0f);
        EXPECT_TRUE(kvtest::near(pixels.at(x, y), Rgba{0, 0, 0, m * m * (3 - 2 * m)})) << x << "," << y;
      }
    }
  }
}

}  // namespace
