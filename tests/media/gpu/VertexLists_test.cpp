/*
 * Tests vertex lists in three layers. First, the CPU-side records: the shared rectangle, empty
 * copies of a list, and appending through a 4 x 4 row-vector matrix with an alpha scale. Next, the
 * input layouts that vertex shaders derive from their signatures. Last, real draws:
 * VertexListDraws compiles shaders in SetUp that copy each vertex's colour, or its normal with the
 * colour's alpha, straight to an 8 x 8 target. Reading that target back shows which records and
 * normals reached the GPU and how quads were split into triangles.
 */
#include "media/gpu/GpuPixels.h"
#include "media/gpu/MediaGpuTest.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/VertexListQuadPosColor.h"
#include "media/gpu/VertexListQuadPosColorNorm.h"
#include "media/gpu/VertexListQuadPosUv.h"
#include "media/gpu/VertexListQuadPosUvCommon.h"
#include "media/gpu/VertexListQuadPosUvNorm.h"
#include "media/gpu/VertexShader.h"

namespace {

using kvtest::Rgba;
using Media::VXYZ_COL;
using Media::VXYZ_UV_NORM;
using VertexLists = kvtest::MediaGpuTest;

constexpr Media::VertexList::Matrix kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// A plain TEST without the fixture, because only CPU-side vertex records are involved.
TEST(VertexListRecords, RectangleAppendAndEmptyLists) {
  // A w x h rectangle centred on the origin at z 0, with u and v running 0 to 1 around the corners
  // and alpha 1.
  auto quad = Media::VertexListQuadPosUv::setRectangle(100, 50);
  ASSERT_EQ(quad->vertices.size(), 4u);
  const float corners[4][2] = {{-50, -25}, {50, -25}, {50, 25}, {-50, 25}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quad->vertices[i].x, corners[i][0]);
    EXPECT_EQ(quad->vertices[i].y, corners[i][1]);
    EXPECT_EQ(quad->vertices[i].z, 0);
    EXPECT_EQ(quad->vertices[i].u, uv[i][0]);
    EXPECT_EQ(quad->vertices[i].v, uv[i][1]);
    EXPECT_EQ(quad->vertices[i].alpha, 1);
  }
  // Later calls return the same shared list and rewrite its vertices to the new size, which is why
  // quad is 2 x 2 from here on.
  EXPECT_EQ(Media::VertexListQuadPosUv::setRectangle(2, 2), quad);  // one list for the process

  // createEmpty returns an empty list of the same record type, which append needs to accept quad's
  // records.
  std::shared_ptr<Media::VertexList> empty = quad->createEmpty();
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_TRUE(dynamic_cast<Media::VertexListQuadPosUvCommon*>(empty.get()));
  // append transforms each record's position by the matrix and multiplies its alpha by the factor,
  // so corner 2 keeps u = 1 and gets alpha 0.5.
  empty->append(quad, kIdentity, 0.5f);
  auto& copied = static_cast<Media::VertexListQuadPosUv&>(*empty).vertices;
  ASSERT_EQ(copied.size(), 4u);
  EXPECT_EQ(copied[2].x, 1);  // the rectangle is now 2 x 2
  EXPECT_EQ(copied[2].alpha, 0.5f);
  EXPECT_EQ(copied[2].u, 1);

  // A translation (row-vector convention: the last row) moves positions; a perspective row divides by w.
  Media::VertexList::Matrix move = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}};
  // Corner 0 of the 2 x 2 quad, (-1, -1, 0), moves by the last row to (9, 19, 30).
  empty->append(quad, move, 1);
  EXPECT_EQ(copied.size(), 8u);
  EXPECT_EQ(copied[4].x, 9);
  EXPECT_EQ(copied[4].y, 19);
  EXPECT_EQ(copied[4].z, 30);
  // w becomes 2, so x = -1 / 2 = -0.5.
  Media::VertexList::Matrix half = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 2}};
  empty->append(quad, half, 1);
  EXPECT_EQ(copied[8].x, -0.5f);

  auto colours = std::make_shared<Media::VertexListQuadPosColor>();
  colours->vertices.push_back({0, 0, 0, 1, 1, 1, 0.8f});
  empty->append(colours, kIdentity, 1);  // another record type: nothing appended
  EXPECT_EQ(copied.size(), 12u);
  // Only the one record that was there before the call is copied, with 0.8 x 0.5 = 0.4, giving two
  // records rather than growing without end.
  colours->append(colours, kIdentity, 0.5f);  // a list onto itself doubles with halved alpha
  ASSERT_EQ(colours->vertices.size(), 2u);
  EXPECT_FLOAT_EQ(colours->vertices[1].a, 0.4f);

  // Normals: ((p + n) x M) / w - p', not normalised.
  auto normals = std::make_shared<Media::VertexListQuadPosUvNorm>();
  normals->vertices.push_back({1, 2, 3, 0, 0, 1, 0.5f, 0.5f, 1, 0});
  auto moved = std::static_pointer_cast<Media::VertexListQuadPosUvNorm>(normals->createEmpty());
  // Traced: p = (1, 2, 3) and n = (0, 0, 1). Then (p + n) x M = (7, 4, 8) and p x M = (7, 4, 6),
  // so the normal becomes (0, 0, 2) and x becomes 7.
  Media::VertexList::Matrix scale = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {5, 0, 0, 1}};
  moved->append(normals, scale, 1);
  ASSERT_EQ(moved->vertices.size(), 1u);
  EXPECT_EQ(moved->vertices[0].x, 7);
  EXPECT_EQ(moved->vertices[0].nz, 2);
  EXPECT_EQ(moved->vertices[0].nx, 0);
}

// Format numbers are compared as plain integers. Offsets follow from packed sizes: three position
// floats take 12 bytes, so TEXUV starts at 12, and its two floats put COLOR at 20. In the coloured
// form, POSITION and NORMAL take 12 bytes each, putting COLOR at 24.
TEST_F(VertexLists, InputLayoutsComeFromTheShaderSignature) {
  // The textured pair: POSITION float4 fed three floats, TEXUV float2, COLOR one float (the alpha).
  const auto& textured = resources->shaders.objectVertexShader(Resource::ShaderList::kObjectVertexTextured).inputLayout;
  ASSERT_EQ(textured.size(), 3u);
  EXPECT_EQ(textured[0].semanticName, "POSITION");
  EXPECT_EQ(textured[0].format, 6);
  EXPECT_EQ(textured[1].format, 16);
  EXPECT_EQ(textured[1].alignedByteOffset, 12u);
  EXPECT_EQ(textured[2].format, 41);
  EXPECT_EQ(textured[2].alignedByteOffset, 20u);
  const auto& colored =
      resources->shaders.objectVertexShader(Resource::ShaderList::kObjectVertexColoredNormal).inputLayout;
  ASSERT_EQ(colored.size(), 3u);
  EXPECT_EQ(colored[1].semanticName, "NORMAL");
  EXPECT_EQ(colored[2].semanticName, "COLOR");
  EXPECT_EQ(colored[2].format, 2);
  EXPECT_EQ(colored[2].alignedByteOffset, 24u);

  // Each row gives a semantic, a component count and type flags, together with the format number
  // inputFormat must choose for them.
  struct Case {
    const char* semantic;
    uint32_t components;
    bool isFloat, isSigned;
    int format;
  } cases[] = {{"TEXCOORD", 1, false, false, 42}, {"TEXCOORD", 2, false, true, 18}, {"COLOR", 3, false, false, 7},
               {"COLOR", 4, false, true, 4},      {"NORMAL", 4, false, true, 8},    {"POSITION", 4, true, false, 6}};
  for (const Case& c : cases) {
    Gpu::ShaderInput input;
    input.semantic = c.semantic;
    input.components = c.components;
    input.isFloat = c.isFloat;
    // Integer and float are set as opposites, so each case describes exactly one kind.
    input.isInteger = !c.isFloat;
    input.isSigned = c.isSigned;
    EXPECT_EQ(Media::VertexShader::inputFormat(input), c.format) << c.semantic << c.components;
  }
}

// Test shaders that show what the lists feed the GPU: the payload colour (28-byte vertices) or the normal
// (40-byte vertices), positions in clip space.
class VertexListDraws : public VertexLists {
 protected:
  // Both vertex shaders pin z at 0.5 and w at 1, so positions pass through in clip space; vs40
  // replaces the colour's rgb with the normal and keeps its alpha.
  void SetUp() override {
    VertexLists::SetUp();
    auto vs28 = Media::ShaderCompile::compileFromMemory(
        "vs28.hlsl",
        "struct O { float4 p : SV_Position; float4 c : COLOR; };\n"
        "O main(float3 p : POSITION, float4 c : COLOR) { O o; o.p = float4(p.xy, 0.5, 1); o.c = c; return o; }\n",
        "main", "vs_5_0");
    payload.loadFromMemory(vs28.data(), vs28.size());
    auto vs40 =
        Media::ShaderCompile::compileFromMemory("vs40.hlsl",
                                                "struct O { float4 p : SV_Position; float4 c : COLOR; };\n"
                                                "O main(float3 p : POSITION, float3 n : NORMAL, float4 c : COLOR) {\n"
                                                "  O o; o.p = float4(p.xy, 0.5, 1); o.c = float4(n, c.a); return o;\n"
                                                "}\n",
                                                "main", "vs_5_0");
    normal.loadFromMemory(vs40.data(), vs40.size());
    colour.loadFromSource("colour.hlsl",
                          "float4 main(float4 p : SV_Position, float4 c : COLOR) : SV_Target { return c; }", "main");
  }
  // Binds states and shaders under the service lock, draws through the list's own path, unbinds
  // the target so it can be read, then returns the frame's pixels.
  kvtest::Pixels drawn(Media::VertexList& list, bool withNormals) {
    auto frame = kvtest::frameOf(8, 8, Rgba{0, 0, 0, 0});
    {
      auto lock = service->lock();
      service->setRenderTarget(*frame);
      service->bindRasterizerState(resources->rasterizerStates.get(Shader::RasterizerStateList::kSolid));
      service->bindBlendState(resources->blendStates.get(Shader::BlendStateList::kReplace), nullptr);
      service->bindVertexShader(withNormals ? &normal : &payload);
      service->bindPixelShader(&colour);
      withNormals ? list.drawWithNormals() : list.draw();
      service->context->setRenderTargets(0, nullptr);
    }
    return kvtest::readPixels(*frame);
  }
  Media::VertexShader payload, normal;
  Media::PixelShader colour;
};

// A quad in clip space over x0..x1, y0..y1, corners in order around it.
void addQuad(Media::VertexListQuadPosColor& list, float x0, float x1, float y0, float y1, const Rgba& c) {
  for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1}}) {
    list.vertices.push_back({x, y, 0, c[0], c[1], c[2], c[3]});
  }
}

// The single-quad path draws from the shared buffer objectQuad28, which the first draw leaves
// holding 4 vertices; longer lists are drawn as triangles, quad by quad.
TEST_F(VertexListDraws, OneQuadUsesThePersistentStripLongerListsATriangleList) {
  const Rgba red = {1, 0, 0, 1}, green = {0, 1, 0, 1}, blue = {0, 0, 1, 1}, none = {0, 0, 0, 0};
  Media::VertexListQuadPosColor one;
  addQuad(one, -1, 0, -1, 1, red);  // the left half
  kvtest::Pixels a = drawn(one, false);
  EXPECT_EQ(a.at(1, 4), red);
  EXPECT_EQ(a.at(6, 4), none);
  ASSERT_TRUE(resources->shaders.objectQuad28.buffer);
  EXPECT_EQ(resources->shaders.objectQuad28.vertexCount, 4u);

  Media::VertexListQuadPosColor two;
  addQuad(two, -1, 0, -1, 1, red);
  addQuad(two, 0, 1, -1, 1, green);
  kvtest::Pixels b = drawn(two, false);
  EXPECT_EQ(b.at(1, 4), red);
  EXPECT_EQ(b.at(6, 4), green);

  // Seven vertices: one quad; the three left over (a triangle over the right half) are not drawn.
  Media::VertexListQuadPosColor seven;
  addQuad(seven, -1, 0, -1, 1, red);
  addQuad(seven, 0, 1, -1, 1, blue);
  // Dropping the last vertex leaves seven.
  seven.vertices.pop_back();
  kvtest::Pixels c = drawn(seven, false);
  EXPECT_EQ(c.at(1, 4), red);
  EXPECT_EQ(c.at(7, 0), none);
  EXPECT_EQ(c.at(6, 4), none);

  Media::VertexListQuadPosColor three;
  // Three records are fewer than one quad.
  three.vertices.resize(3);
  EXPECT_THROW(drawn(three, false), std::runtime_error);  // callers ask isEmpty first
}

// Lists without their own normals get a computed face normal when drawn with normals; the bow tie
// shows that the path splits quads into triangles differently from the plain path.
TEST_F(VertexListDraws, ListsWithoutNormalsGetTheFaceNormalAndFoldedQuadsSplitTheOtherWay) {
  // The flat unit quad (0,0,0) (1,0,0) (1,1,0) (0,1,0): face normal (0, 0, -1) on every vertex.
  Media::VertexListQuadPosColor flat;
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, std::pair{1.0f, 0.0f}, std::pair{1.0f, 1.0f}, std::pair{0.0f, 1.0f}}) {
    flat.vertices.push_back({x, y, 0, 1, 1, 1, 1});
  }
  // vs40 writes the normal into rgb, so the face normal (0, 0, -1) comes back as the pixel colour
  // with alpha 1.
  kvtest::Pixels pixels = drawn(flat, true);
  EXPECT_EQ(pixels.at(6, 1), (Rgba{0, 0, -1, 1}));

  // A bow tie whose halves face opposite ways: drawn as triangles (1, 2, 0) and (0, 2, 3), which cover the left
  // middle of the target; the usual split (0, 1, 3) and (3, 1, 2) covers the right middle instead.
  Media::VertexListQuadPosColor bowTie;
  // The corners run bottom-left, bottom-right, top-left, top-right, so the outline crosses itself
  // at the centre.
  for (auto [x, y] : {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{-1.0f, 1.0f}, std::pair{1.0f, 1.0f}}) {
    bowTie.vertices.push_back({x, y, 0, 1, 1, 1, 1});
  }
  kvtest::Pixels split = drawn(bowTie, true);
  EXPECT_EQ(split.at(1, 4)[3], 1.0f);
  EXPECT_EQ(split.at(6, 4)[3], 0.0f);
  kvtest::Pixels usual = drawn(bowTie, false);
  EXPECT_EQ(usual.at(1, 4)[3], 0.0f);
  EXPECT_EQ(usual.at(6, 4)[3], 1.0f);

  // Lists with normals keep their own, in both the single-quad and the long path.
  Media::VertexListQuadPosColorNorm own;
  // The first pass has 4 vertices and takes the single-quad path, the second has 8 and takes the
  // long path; both must return the stored normal.
  for (int q = 0; q < 2; ++q) {
    for (auto [x, y] :
         {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{1.0f, 1.0f}, std::pair{-1.0f, 1.0f}}) {
      own.vertices.push_back({x, y, 0, 0.5f, 0.25f, 0, 1, 1, 1, 1});
    }
    EXPECT_EQ(drawn(own, true).at(3, 3), (Rgba{0.5f, 0.25f, 0, 1})) << own.vertices.size();
  }
}

}  // namespace
