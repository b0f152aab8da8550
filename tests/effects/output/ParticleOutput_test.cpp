#include <gtest/gtest.h>

#include <cmath>

#include "effects/RenderTestSupport.h"
#include "effects/output/ParticleOutput.h"
#include "effects/output/ParticleRandom.h"
#include "media/gpu/VertexListQuadPosUv.h"

// Particles: which exist at a frame, where the first ones are against the emission arithmetic with the seeded
// random sequence, and 10000 of them drawn as one vertex list.
namespace {

using Effect::ParticleOutput;

// The particle random sequence as written down for the file-compatible patterns: seed, then draws.
struct ReferenceRandom {
  uint64_t x;
  ReferenceRandom(uint64_t n, int32_t layer, int32_t start) {
    const uint64_t k1 = 0x137bd137bd137bd1ull, k2 = 0x37bd137bd137bd13ull, k3 = 0x7bd137bd137bd137ull,
                   k4 = 0xbd137bd137bd137bull;
    const uint64_t s = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>((layer * 65536) ^ start)));
    x = n * 97553 + s * 135829;
    x = ((x << 17) ^ x ^ k1) + s;
    x = ((x >> 19) ^ x ^ k2) + n;
    x = ((x << 41) ^ x ^ k3) + s;
    x = ((x >> 47) ^ x ^ k4) + n;
  }
  float draw() {
    x = x * 97555 - (x / 135829) * 135829;
    x = (x << 17) ^ x ^ 0x137bd137bd137bd1ull;
    x = (x >> 19) ^ x ^ 0x37bd137bd137bd13ull;
    x = (x << 41) ^ x ^ 0x7bd137bd137bd137ull;
    x = (x >> 47) ^ x ^ 0xbd137bd137bd137bull;
    return static_cast<float>(x % 4294967297ull) * std::ldexp(1.0f, -32);
  }
};

class Particles : public kvtest::ObjectRenderTest {
 protected:
  void SetUp() override {
    ObjectRenderTest::SetUp();
    o = object({ParticleOutput::kName}, 3);
    o->start = 7;
    o->end = 1000;
    source(o).set(4, 2, {1, 1, 1, 1});
  }
  ParticleOutput& particles() { return effect<ParticleOutput>(o, 1); }
  // The particle centres at a frame, newest first (the mean of each quad's corners).
  std::vector<std::array<float, 3>> centres(int32_t frame) {
    auto buffer = kvtest::frameOf(64, 36, {0, 0, 0, 0});
    Render::VideoRenderContext context = contextOf(o, *buffer, frame);
    auto base = std::make_shared<Media::VertexListQuadPosUv>();
    base->vertices = {{-2, -1, 0, 0, 0, 1, 0}, {2, -1, 0, 1, 0, 1, 0}, {2, 1, 0, 1, 1, 1, 0}, {-2, 1, 0, 0, 1, 1, 0}};
    auto list = std::dynamic_pointer_cast<Media::VertexListQuadPosUv>(particles().buildParticles(context, base));
    std::vector<std::array<float, 3>> out;
    for (size_t q = 0; q + 3 < list->vertices.size(); q += 4) {
      std::array<float, 3> c{};
      for (size_t v = q; v < q + 4; ++v) {
        c[0] += list->vertices[v].x / 4;
        c[1] += list->vertices[v].y / 4;
        c[2] += list->vertices[v].z / 4;
      }
      out.push_back(c);
    }
    return out;
  }

  std::shared_ptr<Edit::Object> o;
};

// One particle on the first frame; with 20 a second, 21 after one second; a rate of 0 none.
TEST_F(Particles, TheRateDecidesHowManyExist) {
  EXPECT_EQ(centres(7).size(), 1u);
  EXPECT_EQ(centres(7 + 30).size(), 21u);
  EXPECT_EQ(centres(7 + 31).size(), 21u);
  particles().rate.setValueAt(0, 0);
  EXPECT_EQ(centres(7 + 30).size(), 0u);
  particles().rate.setValueAt(20, 0);
  // A lifetime of 2 seconds keeps the particles 2 seconds old and younger: 41 of the 61 emitted at 3 s.
  particles().lifetime.setValueAt(2, 0);
  EXPECT_EQ(centres(7 + 90).size(), 41u);
}

// Particle k is born at k / rate seconds and flies speed x age along the direction spread by its first draw.
TEST_F(Particles, TheFirstParticlesFollowTheirSeededPaths) {
  const int32_t frame = 7 + 40;  // 4/3 s: 26 emitted, the newest 1/30 s old
  const std::vector<std::array<float, 3>> got = centres(frame);
  ASSERT_EQ(got.size(), 27u);
  const double emitted = (frame - 7) / 30.0 * 20;
  const int64_t newest = static_cast<int64_t>(std::floor(emitted));
  for (int64_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const double age = static_cast<double>(newest - k) / 20 + (emitted - newest) / 20;
    ReferenceRandom random(static_cast<uint64_t>(k), 3, 7);
    const float r = random.draw();
    const float theta = ((r - 0.5f) * 30.0f) * 0.017453292f;
    const float distance = 400.0f * static_cast<float>(age);
    const std::array<float, 3>& c = got[static_cast<size_t>(newest - k)];
    EXPECT_NEAR(c[0], -distance * std::sin(theta), 1e-2f);
    EXPECT_NEAR(c[1], distance * std::cos(theta), 1e-2f);
    EXPECT_NEAR(c[2], 0.0f, 1e-4f);
  }
  // The sequence is the object's: the same layer and start give it, another layer does not.
  Effect::ParticleRandom ours(3, 3, 7);
  ReferenceRandom reference(3, 3, 7);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ours.next(), reference.draw());
  EXPECT_NE(Effect::ParticleRandom(3, 4, 7).next(), Effect::ParticleRandom(3, 3, 7).next());
}

// Items are read at each particle's birth: a speed that rises along the object changes only the particles born
// later; gravity adds 0.5 g a^2 along y.
TEST_F(Particles, ItemsAreTakenAtTheBirthFrame) {
  particles().spread.setValueAt(0, 0);
  const int32_t frame = 7 + 60;  // 2 s: 41 particles, the first 2 s old
  std::vector<std::array<float, 3>> got = centres(frame);
  ASSERT_EQ(got.size(), 41u);
  EXPECT_NEAR(got.back()[0], 0.0f, 1e-3f);
  EXPECT_NEAR(got.back()[1], 400 * 2.0, 1e-2);
  // A straight move of the speed from 400 at the start to 1400 at the end (frame 1000).
  Effect::EffectItemNumber& speed = particles().speed;
  speed.movement = registry->findMovement(L"直線移動").movement.get();
  speed.resizeValues(2);
  speed.setValueAt(1400, 1);
  got = centres(frame);
  for (int64_t k : {0, 20, 39}) {
    const double birth = 7 + k * 1.5;  // k / 20 s at 30 fps
    const double age = (40 - k) / 20.0;
    const double speedAtBirth = 400 + 1000 * (birth - 7) / (1000 - 7);
    EXPECT_NEAR(got[static_cast<size_t>(40 - k)][1], speedAtBirth * age, 0.05) << k;
  }
  particles().gravity.setValueAt(100, 0);
  EXPECT_NEAR(centres(frame).back()[1] - got.back()[1], 0.5 * 100 * 2.0 * 2.0, 1e-2);
}

// 10000 particles at most, the newest, all in one vertex list that the output stage draws at once.
TEST_F(Particles, TenThousandCopiesGoOutAsOneVertexList) {
  particles().rate.setValueAt(500, 0);
  particles().speed.setValueAt(0, 0);
  const int32_t frame = 7 + 21 * 30;  // 10500 emitted
  EXPECT_EQ(centres(frame).size(), static_cast<size_t>(ParticleOutput::kMaxParticles));
  auto buffer = kvtest::frameOf(64, 36, {0, 0, 0, 0});
  Render::VideoRenderContext context = contextOf(o, *buffer, frame);
  context.renderObject();
  auto* list = dynamic_cast<Media::VertexListQuadPosUv*>(context.vertexList.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->vertices.size(), 4u * ParticleOutput::kMaxParticles);
  const kvtest::Pixels pixels = kvtest::readPixels(*buffer);
  EXPECT_GT(pixels.at(32, 18)[3], 0.99f);  // all at the emission point
  EXPECT_EQ(pixels.at(40, 18)[3], 0.0f);
}

}  // namespace
