/*
 * Builds and draws the particle output. outputVideo turns the image, or the chain's vertex list,
 * into one vertex list through buildParticles, then draws it with drawObject. buildParticles walks
 * the emitted particles from the newest back and asks particle for each one's transform and alpha.
 * getOutputView adds the emitter's X, Y, Z to the view's position; outputVideo takes them back off
 * the context's transform while drawing, since each particle's matrix already carries its emission
 * point. All of a particle's randomness comes from a ParticleRandom seeded by its index and the
 * object, so any frame is rebuilt from the elapsed time alone.
 */
#include "effects/output/ParticleOutput.h"

#include <algorithm>
#include <cmath>

#include "edit/Object.h"
#include "effect/EffectService.h"
#include "effects/OptionList.h"
#include "effects/output/ParticleRandom.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/VertexListQuadPosUv.h"
#include "render/VideoRenderContext.h"

namespace Effect {

using System::Matrix4;
using System::Vector4;

namespace {

constexpr float kPi = 3.14159265358979f;

struct Vec3 {
  float x, y, z;
};

// Unit length of v, or zero when its length is zero or NaN; callers test that with isZero and skip
// the rotation.
Vec3 normalize(const Vec3& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(l > 0.0f)) return {0, 0, 0};
  return {v.x / l, v.y / l, v.z / l};
}

bool isZero(const Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The rotation about a unit axis, in the row-vector convention of the other rotations (about z it is
// Matrix4::rotationZ).
Matrix4 rotationAxis(const Vec3& n, float radians) {
  const float s = std::sin(radians), c = std::cos(radians), t = 1.0f - c;
  // The axis-angle rotation transposed for row vectors: with n = (0, 0, 1) the rows reduce to (c,
  // s, 0), (-s, c, 0), (0, 0, 1).
  return {{{t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0},
           {t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0},
           {t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0},
           {0, 0, 0, 1}}};
}

}  // namespace

ParticleOutput::ParticleOutput()
    : MoveEffect(kName, kOutput, kVideo, kVideo, nullptr),
      blend(items, L"合成モード", 0, &OptionList::blendMode),
      link_(makeLinkedItems({&x, &y, &z})) {
  // positionItems points into link_, which owns the linked X, Y, Z group, so the pointer stays
  // valid for the effect's whole life.
  positionItems = link_.get();
}

std::shared_ptr<EffectBase> ParticleOutput::createInstance() { return std::make_shared<ParticleOutput>(); }

EffectDefine* ParticleOutput::getDefaultInputEffect() {
  EffectService* registry = EffectService::instance();
  // Null when there is no effect service or the lookup throws, so a missing source leaves the
  // output without a default input.
  if (registry == nullptr) return nullptr;
  try {
    return &registry->findEffect(L"図形");
  } catch (const std::exception&) {
    return nullptr;  // the figure source is not registered
  }
}

Render::OutputView& ParticleOutput::getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) {
  result = static_cast<const Render::OutputView&>(context);
  result.transform.x += static_cast<float>(x.getValue(context));
  result.transform.y += static_cast<float>(y.getValue(context));
  result.transform.z += static_cast<float>(z.getValue(context));
  // Mode 0 keeps the chain's blend mode; any other choice replaces it, clamped to the modes the
  // transform allows.
  if (blend.value != 0) result.transform.blendMode = std::clamp(blend.value, 0, Render::ObjectTransform::kMaxBlendMode);
  // Any start transparency above 0 takes the alpha just below 1, so a view at opacity 1 no longer
  // counts as 1 for alignedTexelOffset.
  if (transparency.getValue(context) > 0) result.transform.alpha *= 0.999999f;
  return result;
}

bool ParticleOutput::particle(Render::VideoRenderContext& context, int64_t index, double birth, double age,
                              Matrix4& matrix, float& alpha) const {
  const auto at = [&](const EffectItemNumber& item, double frame) {
    return static_cast<float>(item.getValueAt(context, frame));
  };
  const float a = static_cast<float>(age);
  const float life = at(lifetime, birth);
  // A lifetime of 0 means no limit. The lifetime is read at the particle's birth frame, so a later
  // change of value does not cut short particles already alive.
  if (life > 0.0f && a > life) return false;
  const Edit::Object& object = *context.object;
  // The same index and object always give the same sequence. The order of next() calls below
  // (spread, then the emission moment when random, then four rotation values) fixes which value
  // each use gets; reordering them changes every path.
  ParticleRandom random(index, object.layer, object.start);

  // Size is a percentage: zoom 100 with zoomSpeed 50 gives 200 at age 2 s, a scale of 2.
  const float size = at(zoom, birth) + at(zoomSpeed, birth) * a;
  if (size <= 0.0f) return false;
  const float fade = at(transparency, birth) + at(transparencySpeed, birth) * a;
  if (fade >= 100.0f) return false;
  // Transparency 20 rising 10 per second gives a fade of 50 at age 3 s, so alpha 0.5; at a fade of
  // 100 the particle is dropped.
  alpha = std::clamp(1.0f - fade * 0.01f, 0.0f, 1.0f);

  // Distance along the emission direction under uniform acceleration, with age in seconds; gravity
  // adds its drop on y alone.
  const float distance = at(speed, birth) * a + 0.5f * at(acceleration, birth) * a * a;
  const float drop = 0.5f * at(gravity, birth) * a * a;
  const float r = random.next();
  // The spread is centred on the direction: r in 0..1 gives plus or minus half the spread, so a
  // spread of 30 gives -15 to +15 degrees.
  const float theta = System::toRadians(at(direction, birth) + (r - 0.5f) * at(spread, birth));
  // angleSpeed counts turns per second, hence the factor of 360.
  const float spin = at(angle, birth) + at(angleSpeed, birth) * 360.0f * a;

  double moment = birth;
  // With random emission the particle starts at a random frame of the object's span; otherwise it
  // starts at its birth frame, so the particles trail the emitter's path.
  if (randomEmission.value) {
    moment = static_cast<float>(object.end - object.start) * random.next() + static_cast<float>(object.start);
  }
  const Vec3 p{at(x, moment), at(y, moment), at(z, moment)};

  Vec3 d{0, 0, 0}, u{0, 0, 0};
  // d points from the emitter's position one frame later back to this one. u is zero when d is
  // vertical or the emitter does not move, and then the rotations about u are skipped.
  if (directionAlongMovement.value || angleAlongMovement.value) {
    const Vec3 next{at(x, moment + 1), at(y, moment + 1), at(z, moment + 1)};
    d = normalize({p.x - next.x, p.y - next.y, p.z - next.z});
    // d x (0, 1, 0)
    u = normalize({-d.z, 0.0f, d.x});
  }

  const float s = size * 0.01f;
  Matrix4 m = Matrix4::scaling(s, s, s);
  // q3 as a uniform height and q4 as a uniform longitude give an axis spread evenly over the
  // sphere; q1 sets a starting turn, and q2 scales the spin.
  if (randomRotation3D.value) {
    const float q1 = random.next(), q2 = random.next(), q3 = random.next(), q4 = random.next();
    const float height = 2.0f * q3 - 1.0f;
    const float radius = std::sqrt(std::max(1.0f - height * height, 0.0f));
    const float psi = (2.0f * q4 - 1.0f) * kPi;
    const Vec3 axis = normalize({radius * std::cos(psi), radius * std::sin(psi), height});
    const float turn = q2 * at(angleSpeed, birth) * 360.0f * a + q1 * 360.0f;
    if (!isZero(axis)) m = m * rotationAxis(axis, System::toRadians(turn));
  } else {
    m = m * Matrix4::rotationZ(System::toRadians(spin));
  }
  if (angleAlongMovement.value && !isZero(u)) {
    // Turns the image by the angle between d and the y axis, about the axis square to both.
    m = m * rotationAxis(u, std::acos(std::clamp(d.y, -1.0f, 1.0f)));
  }
  // Row vectors apply the scale, then the rotation, then the translation. With direction 0, theta
  // is 0 and the particle sits at (p.x, p.y + distance + drop).
  if (!directionAlongMovement.value) {
    m = m * Matrix4::translation(p.x - distance * std::sin(theta), p.y + distance * std::cos(theta) + drop, p.z);
  } else {
    // Along movement the particle goes out along d, is swung by the spread angle about u around
    // the emission point (sign by u.z), and is then moved to p.
    m = m * Matrix4::translation(distance * d.x, distance * d.y, distance * d.z);
    if (!isZero(u)) m = m * rotationAxis(u, u.z < 0.0f ? -theta : theta);
    m = m * Matrix4::translation(p.x, p.y + drop, p.z);
  }
  matrix = m;
  return true;
}

std::shared_ptr<Media::VertexList> ParticleOutput::buildParticles(
    Render::VideoRenderContext& context, const std::shared_ptr<Media::VertexList>& base) const {
  std::shared_ptr<Media::VertexList> particles = base->createEmpty();
  const double f = rate.getValue(context);
  // The rate is particles per second. A rate that is NaN, 0 or below, a missing object or a
  // context rate of 0 gives an empty list, which also keeps the divisions below off zero.
  if (!(f > 0.0) || !context.object || context.rate == 0) return particles;
  const int32_t start = context.object->start;
  // Seconds since the object's start. For example, frame 45 after it at rate 30 and scale 1 gives
  // 1.5 s; at 20 per second that is 30 particles emitted, the newest with index 30 and age 0.
  const double elapsed = (context.frameD - start) * context.scale / context.rate;
  const double emitted = elapsed * f;
  if (emitted < 0.0) return particles;
  const auto newest = static_cast<int64_t>(std::floor(emitted));
  const double newestAge = (emitted - static_cast<double>(newest)) / f;
  // A lifetime that never changes ends the walk at the first dead particle: all older ones are dead too.
  const EffectService* registry = EffectService::instance();
  const bool fixedLifetime = lifetime.values.size() == 1 && registry != nullptr &&
                             lifetime.movement == registry->getNoMoveMovement();
  const double fixedLife = lifetime.valueAt(0);
  int32_t count = 0;
  // Newest first. kMaxParticles counts drawn particles only, so skipped particles don't use up the
  // cap, and the oldest are the ones left out.
  for (int64_t k = newest; k >= 0 && count < kMaxParticles; --k) {
    const double age = static_cast<double>(newest - k) / f + newestAge;
    // The comparison is made in float, like particle's own lifetime test, so the break falls
    // exactly where particle would start returning false.
    if (fixedLifetime && fixedLife > 0 && static_cast<float>(age) > static_cast<float>(fixedLife)) break;
    // Particle k left at k / f seconds, converted back to a frame on the object's timeline.
    const double birth = static_cast<double>(k) / f * context.rate / context.scale + start;
    Matrix4 matrix;
    float alpha = 1.0f;
    if (!particle(context, k, birth, age, matrix, alpha)) continue;
    particles->append(base, matrix.m, alpha);
    ++count;
  }
  return particles;
}

void ParticleOutput::outputVideo(Render::VideoRenderContext& context, Media::RenderBuffer& frame, ImageHolder& image) {
  // Set before any early return, so the object counts as reshaped and in several pieces even when
  // nothing is drawn.
  context.shapeChanged = 1;
  context.severalPieces = 1;
  if (!image || !(rate.getValue(context) > 0.0)) return;
  std::shared_ptr<Media::VertexList> base = context.vertexList;
  // Without a chain vertex list, the base is the image's own quad centred on the origin, with
  // texture coordinates running 0 to 1 from corner to corner.
  if (!base) {
    auto quad = std::make_shared<Media::VertexListQuadPosUv>();
    const float w = static_cast<float>(image->width) * 0.5f, h = static_cast<float>(image->height) * 0.5f;
    quad->vertices = {{-w, -h, 0, 0, 0, 1, 0}, {w, -h, 0, 1, 0, 1, 0}, {w, h, 0, 1, 1, 1, 0}, {-w, h, 0, 0, 1, 1, 0}};
    base = quad;
  }
  std::shared_ptr<Media::VertexList> particles = buildParticles(context, base);
  // Stored before the empty check, so a frame without particles leaves an empty list in the
  // context, not the base.
  context.vertexList = particles;
  if (particles->isEmpty()) return;
  // The particles already hold their emission points.
  const float px = context.transform.x, py = context.transform.y, pz = context.transform.z;
  context.transform.x -= static_cast<float>(x.getValue(context));
  context.transform.y -= static_cast<float>(y.getValue(context));
  context.transform.z -= static_cast<float>(z.getValue(context));
  // The position is restored both on a throw and after the draw, so the context leaves as it came;
  // drawn is set only after a successful draw.
  try {
    drawObject(context, frame, *image);
  } catch (...) {
    context.transform.x = px;
    context.transform.y = py;
    context.transform.z = pz;
    throw;
  }
  context.transform.x = px;
  context.transform.y = py;
  context.transform.z = pz;
  context.drawn = 1;
}

}  // namespace Effect
