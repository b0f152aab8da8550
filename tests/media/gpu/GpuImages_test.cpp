/*
 * Exercises the GPU media layer through the fixture's `service` and `resources`: default formats
 * and the bind cache, resource buffer sizing, canvases and clears, pixel and compute shaders
 * compiled from source, render buffers read back into CPU formats, the display copy, frame
 * read-backs into bitmaps, the kept-picture cache, multisampled resolves and frames shared in
 * place. Most tests fill a source with kvtest::gpuImage, draw it with the built-in copy shader and
 * check values read back through kvtest::readPixels. Textures shared between buffers, whether kept
 * pictures or frames read in place, are checked to be copied before any write, so the source keeps
 * its picture.
 */
#include <cstring>
#include <mutex>
#include <vector>

#include "media/gpu/GpuPixels.h"
#include "media/gpu/MediaGpuTest.h"
#include "media/gpu/ComputeShader.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/FrameImage.h"
#include "media/gpu/FrameReadBack.h"
#include "media/gpu/GpuImageCache.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ShaderCompile.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Texture2D.h"

namespace {

using kvtest::Rgba;
using Media::RenderBuffer;
using Media::ResourceBuffer;
using GpuImages = kvtest::MediaGpuTest;

// Binds are counted only when bound state changes: the second identical pixel shader bind adds
// nothing, rebinding the same blend state without a factor adds nothing, and giving a blend factor
// counts as one more bind.
TEST_F(GpuImages, ServiceDefaultsLogLinesAndStateCache) {
  EXPECT_EQ(service->pixelFormat, 10);
  EXPECT_EQ(service->maskFormat, 65);
  EXPECT_EQ(service->frameSampleDesc.count, 1u);
  EXPECT_EQ(service->settings.multiSampleCount, 8);
  Media::PixelShader& copy = builtIn(Resource::ShaderList::kCopy);
  // Taken before the first bind, so before + 1 means the second, identical bind was skipped.
  uint64_t before = service->contextBindCount();
  service->bindPixelShader(&copy);
  service->bindPixelShader(&copy);
  EXPECT_EQ(service->contextBindCount(), before + 1);
  const auto& replace = resources->blendStates.get(Shader::BlendStateList::kReplace);
  service->bindBlendState(replace, nullptr);
  uint64_t afterBlend = service->contextBindCount();
  service->bindBlendState(replace, nullptr);
  EXPECT_EQ(service->contextBindCount(), afterBlend);
  const float factor[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  service->bindBlendState(replace, factor);
  EXPECT_EQ(service->contextBindCount(), afterBlend + 1);
}

TEST_F(GpuImages, ServiceLogsItsDeviceAtCreation) {
  // The fixture's instances go; a new service logs anew.
  System::Service<Resource::ResourceService>::release();
  System::Service<Media::Direct3DService>::release();
  // The capture starts before the acquire so that the constructor's log lines are caught.
  kvtest::LogCapture capture;
  service = &System::Service<Media::Direct3DService>::acquire();
  resources = &System::Service<Resource::ResourceService>::acquire();
  const char* place = "Media::Direct3DService::Direct3DService";
  EXPECT_TRUE(capture.contains("INFO", place, "D3D feature level : 0x0000b100"));
  // The expected line follows the device's own answer, so the check holds whether or not the
  // device has the feature.
  std::string rovs = std::string("D3D ROVsSupported : ") + (service->device->orderedUnorderedAccess() ? "1" : "0");
  EXPECT_TRUE(capture.contains("INFO", place, rovs));
  EXPECT_TRUE(capture.contains("INFO", place, "D3D DXGI_FORMAT_G8R8_G8B8_UNORM Texture2D Supported : 1"));
}

TEST_F(GpuImages, ResourceBufferSizesCanvasesAndClears) {
  // A requested width of 20000 is clamped to 16384, while the height of 100 is kept.
  auto big = ResourceBuffer::create(20000, 100, 10);
  EXPECT_EQ(big->texture->desc().width, 16384u);
  EXPECT_EQ(big->height, 100u);
  // A 0 x 0 buffer has no texture, and asking it for a shader resource view throws.
  ResourceBuffer empty(0, 0);
  EXPECT_FALSE(empty.texture);
  EXPECT_THROW(empty.createShaderResourceView(), std::runtime_error);

  const Rgba white = {1, 1, 1, 1};
  auto image = kvtest::gpuImage(10, 5, white);
  struct Case {
    uint32_t w, h;
    int x, y;
    uint32_t px, py;  // a canvas pixel and whether it holds the image
    bool inside;
  } cases[] = {{12, 7, 1, 1, 1, 1, true}, {12, 7, 1, 1, 0, 0, false}, {8, 3, -1, -1, 7, 2, true},
               {10, 5, 6, 0, 6, 0, true}, {10, 5, 6, 0, 5, 0, false}, {10, 5, 10, 0, 9, 4, false}};
  // Each case places the 10 x 5 image at x, y on a w x h canvas. For 12 x 7 at 1, 1, canvas pixel
  // 1, 1 is image pixel 0, 0 (alpha 1) and 0, 0 lies outside it (alpha 0); for 8 x 3 at -1, -1,
  // pixel 7, 2 is image pixel 8, 3, inside; for 10 x 5 at 10, 0 the image lies wholly off the
  // canvas.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.x << "," << c.y);
    auto canvas = image->cloneCanvas(c.w, c.h, c.x, c.y);
    auto pixels = kvtest::readPixels(*canvas);
    EXPECT_EQ(pixels.at(c.px, c.py)[3], c.inside ? 1.0f : 0.0f);
  }
  // The depth buffer is read on the CPU by copying it into a render buffer of the same format; the
  // value checked is the third four-byte value of row 2, and 1e10 must come back unchanged.
  auto depth = ResourceBuffer::create(3, 3, 41);
  depth->clear(1e10f);
  RenderBuffer target(41, {1, 0});
  target.createTexture2D(3, 3);
  service->context->copyResource(target.texture, depth->texture);
  auto values = target.readImageBuffer();
  float v;
  std::memcpy(&v, values->row(2) + 8, 4);
  EXPECT_EQ(v, 1e10f);
}

// The shader multiplies each loaded texel by the constant buffer's scale: with 2, red 0.5 gives 1
// and green 0.25 gives 0.5; after the update to 4, red gives 2, which shows both that the update
// reaches the second draw and that the target keeps values above 1.
TEST_F(GpuImages, PixelShaderDrawsWithSourceAndConstants) {
  Media::PixelShader ps;
  ps.loadFromSource("scale.hlsl",
                    "Texture2D<float4> texture0 : register(t0);\n"
                    "cbuffer Constant : register(b0) { float4 scale; };\n"
                    "float4 main(float4 pos : SV_Position) : SV_Target {\n"
                    "  return texture0.Load(int3(pos.xy, 0)) * scale;\n"
                    "}\n",
                    "main");
  const Rgba c = {0.5f, 0.25f, 1, 1};
  auto source = kvtest::gpuImage(4, 4, c);
  std::shared_ptr<Gpu::Buffer> constants;
  const float two[4] = {2, 2, 2, 1};
  Media::ConstantBufferCommon::create(constants, two, 16);
  ResourceBuffer first(4, 4), second(4, 4);
  ps.draw(first, *source, constants, nullptr);
  const float four[4] = {4, 4, 4, 1};
  Media::ConstantBufferCommon::update(constants, four);
  ps.draw(second, *source, constants, nullptr);
  auto a = kvtest::readPixels(first), b = kvtest::readPixels(second);
  EXPECT_FLOAT_EQ(a.at(1, 2)[0], 1.0f);
  EXPECT_FLOAT_EQ(a.at(1, 2)[1], 0.5f);
  EXPECT_FLOAT_EQ(b.at(1, 2)[0], 2.0f);
  EXPECT_FLOAT_EQ(b.at(3, 3)[1], 1.0f);
}

TEST_F(GpuImages, VertexInputSelectsTheDrawPath) {
  const char* textured =
      "Texture2D<float4> texture0 : register(t0);\n"
      "SamplerState sampler0 : register(s0);\n"
      "float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD1) : SV_Target {\n"
      "  return texture0.Sample(sampler0, uv);\n"
      "}\n";
  const char* unknown = "float4 main(float4 pos : SV_Position, float4 c : COLOR) : SV_Target { return c; }\n";
  const Rgba c = {0.25f, 0.5f, 0.75f, 1};
  auto source = kvtest::gpuImage(4, 4, c);
  // The shader's inputs decide the path: one taking TEXCOORD1 is drawn with the source sampled, so
  // green 0.5 reaches the target, while one taking COLOR draws nothing and the target reads 0.
  for (auto [text, draws] : {std::pair{textured, true}, std::pair{unknown, false}}) {
    Media::PixelShader ps;
    ps.loadFromSource("select.hlsl", text, "main");
    ResourceBuffer target(4, 4);
    ps.draw(target, *source, nullptr);
    auto out = kvtest::readPixels(target);
    EXPECT_FLOAT_EQ(out.at(2, 2)[1], draws ? 0.5f : 0.0f) << text;
  }
  // A compile failure throws with the compiler's message, which names the undefined identifier,
  // and leaves the shader empty.
  Media::PixelShader bad;
  try {
    bad.loadFromSource("bad.hlsl", "float4 main() : SV_Target { return undefinedName; }", "main");
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("D3DCompile() failed"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("undefinedName"), std::string::npos);
  }
  EXPECT_FALSE(bad.shader);
}

// A script's text ends at its terminating zero: bytes after it are never compiled.
TEST(ShaderCompile, TextEndsAtItsTerminatingZero) {
  static const char kText[] = "float4 main(float4 pos : SV_Position) : SV_Target { return 1; }\0 not a shader {";
  // The string keeps the bytes after the embedded zero (only the literal's final terminator is
  // dropped), so compilation succeeds only if it stops at the first zero.
  const std::string text(kText, sizeof(kText) - 1);
  EXPECT_FALSE(Media::ShaderCompile::compileFromMemory("zero.hlsl", text, "main", "ps_5_0").empty());
}

// A failed reload leaves the shader empty, and an empty shader draws nothing.
TEST_F(GpuImages, AFailedReloadLeavesAShaderThatDrawsNothing) {
  // The failed reload also discards the red shader loaded first; the following draw leaves all
  // four channels at the 0.25 clear.
  Media::PixelShader ps;
  ps.loadFromSource("red.hlsl", "float4 main(float4 pos : SV_Position) : SV_Target { return float4(1, 0, 0, 1); }",
                    "main");
  EXPECT_THROW(ps.loadFromSource("bad.hlsl", "float4 main() : SV_Target { return undefinedName; }", "main"),
               std::runtime_error);
  EXPECT_FALSE(ps.shader);
  ResourceBuffer target(4, 4);
  target.clear(0.25f);
  ps.draw(target, nullptr, nullptr);
  auto out = kvtest::readPixels(target);
  for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(out.at(2, 1)[c], 0.25f) << c;
}

TEST_F(GpuImages, ComputeShaderWritesUnorderedAccessView) {
  Media::ComputeShader cs;
  // With 4 x 4 threads per group, a dispatch of 2 x 1 groups covers the 8 x 4 image exactly, so
  // pixel 6, 3 is written as 6, 3, 0, 1.
  cs.loadFromSource("fill.hlsl",
                    "RWTexture2D<float4> target : register(u0);\n"
                    "[numthreads(4, 4, 1)] void main(uint3 id : SV_DispatchThreadID) {\n"
                    "  target[id.xy] = float4(id.x, id.y, 0, 1);\n"
                    "}\n",
                    "main");
  ResourceBuffer image(8, 4);
  auto view = image.createUnorderedAccessView();
  service->context->setComputeUnorderedAccessViews(0, 1, &view);
  cs.dispatch(2, 1, 1);
  // The second dispatch of the same shader binds nothing new.
  uint64_t binds = service->contextBindCount();
  cs.dispatch(2, 1, 1);
  EXPECT_EQ(service->contextBindCount(), binds);
  std::shared_ptr<Gpu::UnorderedAccessView> none;
  // The image is unbound as the compute target before it is read back.
  service->context->setComputeUnorderedAccessViews(0, 1, &none);
  auto out = kvtest::readPixels(image);
  EXPECT_FLOAT_EQ(out.at(6, 3)[0], 6.0f);
  EXPECT_FLOAT_EQ(out.at(6, 3)[1], 3.0f);
}

TEST_F(GpuImages, RenderBufferWorkBuffersAndReadBacks) {
  RenderBuffer frame;
  frame.createTexture2D(4, 2);
  // Recreating the texture at the same 4 x 2 size keeps the existing render target view.
  auto rtvBefore = frame.createRenderTargetView();
  frame.createTexture2D(4, 2);
  EXPECT_EQ(frame.createRenderTargetView(), rtvBefore);
  EXPECT_EQ(&frame.getWorkBufferDepthA(), &frame.getWorkBufferDepthA());
  EXPECT_EQ(frame.getWorkBufferVectorA().format, 10);
  RenderBuffer bytes(28, {1, 0});
  bytes.createTexture2D(2, 2);
  // A render buffer in format 28 refuses an unordered access view.
  EXPECT_THROW(bytes.createUnorderedAccessView(), std::runtime_error);

  const Rgba c = {0.25f, 0.25f, 0.25f, 0.5f};
  auto source = kvtest::gpuImage(4, 2, c);
  builtIn(Resource::ShaderList::kCopy).draw(frame, *source);
  struct Case {
    int format;
    bool straight;
    uint8_t expected[4];
  } cases[] = {{87, true, {128, 128, 128, 128}}, {87, false, {64, 64, 64, 128}}, {88, false, {64, 64, 64, 255}}};
  // The frame holds grey 0.25 with alpha 0.5. Format 87 straight divides by alpha: 0.25 / 0.5 =
  // 0.5, which is 128. Premultiplied it stays 0.25 x 255 = 63.75, which is 64. Format 88 keeps 64
  // but writes alpha 255.
  for (const Case& k : cases) {
    auto image = frame.createImageBuffer(k.format, k.straight);
    EXPECT_EQ(image->format, k.format);
    EXPECT_EQ(0, std::memcmp(image->row(1) + 4, k.expected, 4)) << k.format;
  }
  // 16-bit channels: 0.25 x 65535 = 16383.75 rounds to 16384, and alpha 0.5 gives 32767.5, which
  // rounds to 32768.
  auto pa64 = frame.createImageBuffer(11, false);
  uint16_t v[4];
  std::memcpy(v, pa64->row(0), 8);
  EXPECT_EQ(v[0], 16384);
  EXPECT_EQ(v[3], 32768);
  // The plain read-back keeps the frame's own format 10, with a pitch of at least 4 pixels of 8
  // bytes.
  auto same = frame.readImageBuffer();
  EXPECT_GE(same->pitch, 4u * 8u);
  EXPECT_EQ(same->format, 10);

  Media::FrameImage display;
  display.setRenderBuffer(frame);
  // The display image is read only while its mutex is held; byte 3 of row 1 is the first pixel's
  // alpha, 128.
  std::lock_guard<std::mutex> guard(display.mutex());
  EXPECT_EQ(display.image().format, 28);
  EXPECT_EQ(display.image().row(1)[3], 128);
}

// The display's 8-bit copy saturates each channel on its own: a colour above its alpha (light that adds) stays
// as bright as the format holds, read at once or on its way, from a 16-bit float frame or an 8-bit one.
TEST_F(GpuImages, TheDisplayCopySaturatesEachChannel) {
  struct Case {
    int format;
    Rgba colour;
  } cases[] = {{10, {1.5f, -0.25f, 0.4f, 0.75f}}, {28, {1.0f, 0.0f, 0.4f, 0.75f}}};
  // From the float frame, 1.5 saturates to 255, -0.25 to 0, 0.4 x 255 gives 102 and alpha 0.75
  // gives 191. Red stays 255 even though it exceeds alpha; the 8-bit frame starts from the already
  // clamped 1 and 0.
  const uint8_t expected[4] = {255, 0, 102, 191};
  for (const Case& k : cases) {
    RenderBuffer frame(k.format, {1, 0});
    frame.createTexture2D(3, 2);
    service->context->clearRenderTargetView(frame.createRenderTargetView(), k.colour.data());
    Media::FrameImage now, onItsWay;
    now.setRenderBuffer(frame);
    // The copy on its way is only begun here; finish() must run before complete() can report it
    // done.
    onItsWay.beginRenderBuffer(frame);
    service->context->finish();
    ASSERT_TRUE(onItsWay.complete());
    for (Media::FrameImage* display : {&now, &onItsWay}) {
      std::lock_guard<std::mutex> guard(display->mutex());
      const uint8_t* pixel = display->image().row(1) + 2 * 4;
      EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), std::vector<uint8_t>(expected, expected + 4))
          << "format " << k.format << (display == &now ? ", read at once" : ", on its way");
    }
  }
}

// A frame read back on its way: the copy is recorded and submitted, the picture read when it is wanted, and a
// bitmap receives it straight from the copy, as the image's own copy would write it.
TEST_F(GpuImages, FrameReadBacksFillBitmapsStraightFromTheCopy) {
  RenderBuffer frame;
  frame.createTexture2D(5, 3);
  auto source = kvtest::gpuImage(5, 3, [](uint32_t x, uint32_t y) {
    return Rgba{0.2f * float(x), 0.25f * float(y), 0.5f, 1};
  });
  builtIn(Resource::ShaderList::kCopy).draw(frame, *source);
  // The read-back is created in format 88, and it is ready once the context has finished the
  // recorded copy.
  Media::FrameReadBack readBack(frame, 88, true);
  EXPECT_EQ(readBack.format(), 88);
  service->context->finish();
  EXPECT_TRUE(readBack.ready());
  Media::BitmapInfoHeader header;
  Media::ImageBuffer::getBitmapInfoHeader(header, 88, 5, 3);
  std::vector<uint8_t> direct(header.biSizeImage, 0xEE), viaImage(header.biSizeImage, 0xEE);
  readBack.copyToBitmap(header, direct.data());
  readBack.image()->copyToBitmap(header, viaImage.data());
  EXPECT_EQ(direct, viaImage);
  // Rows bottom first, 16 bytes each; pixels blue, green, red.
  EXPECT_EQ(direct[0], 128);
  EXPECT_EQ(direct[1], 128);
  EXPECT_EQ(direct[2], 0);
  // Five 3-byte pixels pad to 16 bytes a row, so this is the top row's pixel 4, whose red 0.2 x 4
  // = 0.8 gives 204.
  EXPECT_EQ(direct[2 * 16 + 4 * 3 + 2], 204);
}

// Kept still pictures: converted once per CPU image and shared; writing into one image made from it copies the
// texture first, so the kept picture and the other images never change.
TEST_F(GpuImages, KeptPicturesAreConvertedOnceAndCopiedBeforeAWrite) {
  auto picture = Media::ImageBuffer::create(28, 4, 2);
  std::memset(picture->pixels.data, 255, picture->pixels.size);  // opaque white
  const uint64_t conversions = service->stillImages->conversions();
  std::unique_ptr<ResourceBuffer> a = ResourceBuffer::createFromKeptImage(picture);
  std::unique_ptr<ResourceBuffer> b = ResourceBuffer::createFromKeptImage(picture);
  // Two buffers made from the same CPU image cost one conversion and share one texture.
  EXPECT_EQ(service->stillImages->conversions(), conversions + 1);
  EXPECT_TRUE(a->isShared());
  EXPECT_EQ(a->texture, b->texture);
  // Clearing a shared buffer first gives it its own copy, so b and the cached texture stay white.
  a->clear(0.0f);
  EXPECT_FALSE(a->isShared());
  EXPECT_NE(a->texture, b->texture);
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(*a).at(3, 1), {0, 0, 0, 0}));
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(*b).at(3, 1), {1, 1, 1, 1}));
  // A third buffer from the unchanged picture still reads white: the cached texture was never
  // written.
  std::unique_ptr<ResourceBuffer> c = ResourceBuffer::createFromKeptImage(picture);
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(*c).at(3, 1), {1, 1, 1, 1}));
  // Drawing into a shared image copies it too.
  builtIn(Resource::ShaderList::kColorFill).draw(*c, nullptr, nullptr);
  EXPECT_FALSE(c->isShared());
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(*b).at(0, 0), {1, 1, 1, 1}));
  // Another CPU image (the picture changed) is converted anew; the old entry goes with its image.
  auto changed = Media::ImageBuffer::create(28, 4, 2);
  std::memset(changed->pixels.data, 0, changed->pixels.size);
  std::unique_ptr<ResourceBuffer> d = ResourceBuffer::createFromKeptImage(changed);
  EXPECT_EQ(service->stillImages->conversions(), conversions + 2);
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(*d).at(0, 0), {0, 0, 0, 0}));
  // An entry whose CPU image went is dropped at the next conversion.
  picture.reset();
  auto third = Media::ImageBuffer::create(28, 2, 2);
  std::unique_ptr<ResourceBuffer> e = ResourceBuffer::createFromKeptImage(third);
  EXPECT_EQ(service->stillImages->entryCount(), 2u);
}

TEST_F(GpuImages, MultisampledRenderBufferResolvesForCopiesAndReadBack) {
  RenderBuffer ms(10, {4, 0});
  ms.createTexture2D(4, 4);
  // A 4-sample buffer can't be sampled directly, so it refuses a shader resource view;
  // createResourceBuffer(true) resolves it first.
  EXPECT_THROW(ms.createShaderResourceView(), std::runtime_error);
  const Rgba c = {0.5f, 0.5f, 0.5f, 1};
  auto source = kvtest::gpuImage(4, 4, c);
  builtIn(Resource::ShaderList::kCopy).draw(ms, *source);
  auto resolved = ms.createResourceBuffer(true);
  auto out = kvtest::readPixels(*resolved);
  EXPECT_FLOAT_EQ(out.at(3, 3)[0], 0.5f);
  auto direct = ms.readImageBuffer();
  EXPECT_FLOAT_EQ(kvtest::Pixels(*direct).at(0, 0)[3], 1.0f);

  // In another format: resolved in that format, then drawn into the working format.
  RenderBuffer bytes(28, {4, 0});
  bytes.createTexture2D(4, 4);
  builtIn(Resource::ShaderList::kCopy).draw(bytes, *source);
  auto fromBytes = kvtest::readPixels(*bytes.createResourceBuffer(true));
  // The 8-bit resolve stores 0.5 as 128, so the float read back is 128/255 rather than 0.5.
  EXPECT_NEAR(fromBytes.at(2, 1)[0], 128 / 255.0f, 1e-3);
  EXPECT_FLOAT_EQ(fromBytes.at(2, 1)[3], 1.0f);
}

// A frame read in place: one sample in the working format shares the frame's texture (no full-frame copy), and a
// write into the shared image copies it first, so the frame keeps its picture. Other frames give a copy.
TEST_F(GpuImages, FramesAreReadInPlaceAndCopiedBeforeAWrite) {
  const Rgba c = {1, 0, 1, 1};  // held exactly by every format below
  auto source = kvtest::gpuImage(4, 4, c);
  RenderBuffer frame(service->pixelFormat, {1, 0});
  frame.createTexture2D(4, 4);
  builtIn(Resource::ShaderList::kCopy).draw(frame, *source);
  // Sharing only happens for one sample in the working format; the shared buffer uses the frame's
  // texture itself.
  std::unique_ptr<ResourceBuffer> shared = frame.shareResourceBuffer();
  EXPECT_TRUE(shared->isShared());
  EXPECT_EQ(shared->texture, frame.texture);
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(*shared).at(3, 3), c));
  // Drawing into the shared buffer first copies it, so the frame still reads magenta afterwards.
  builtIn(Resource::ShaderList::kColorFill).draw(*shared, nullptr, nullptr);
  EXPECT_FALSE(shared->isShared());
  EXPECT_NE(shared->texture, frame.texture);
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(*frame.shareResourceBuffer()).at(3, 3), c));

  struct Case {
    int format;
    uint32_t samples;
  };
  // Chosen to differ from the working format whichever of 10 and 28 that is, so the loop always
  // covers a format change and a multisampled frame, each of which must yield a copy in the
  // working format.
  const int otherFormat = service->pixelFormat == 28 ? 10 : 28;
  for (const Case& other : {Case{otherFormat, 1}, Case{service->pixelFormat, 4}}) {
    RenderBuffer buffer(other.format, {other.samples, 0});
    buffer.createTexture2D(4, 4);
    builtIn(Resource::ShaderList::kCopy).draw(buffer, *source);
    std::unique_ptr<ResourceBuffer> copy = buffer.shareResourceBuffer();
    EXPECT_FALSE(copy->isShared()) << other.format;
    EXPECT_NE(copy->texture, buffer.texture);
    EXPECT_EQ(copy->format, service->pixelFormat);
    EXPECT_TRUE(kvtest::near(kvtest::readPixels(*copy).at(3, 3), c)) << other.format;
  }
}

}  // namespace
