#include "effects/layout/QuakeFilter.h"

#include <algorithm>
#include <cmath>

#include "edit/Object.h"
#include "effects/processing/RandomSequence.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

QuakeFilter::QuakeFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"アニメーション効果") {}

std::shared_ptr<EffectBase> QuakeFilter::createInstance() { return std::make_shared<QuakeFilter>(); }

QuakeFilter::Shake QuakeFilter::shakeAt(const Render::VideoRenderContext& context) const {
  const double ax = x.getValue(context), ay = y.getValue(context), az = z.getValue(context);
  const int64_t r = std::max<int64_t>(1, std::lround(period.getValue(context)));
  const int64_t elapsed = static_cast<int64_t>(context.frame) - context.objectFrames.start;
  // The object's own part of the seed: its frames, its piece number and its layer.
  const int32_t layer = context.object ? context.object->layer : context.layer;
  const int64_t objectSeed = ((static_cast<int64_t>(context.objectFrames.start) << 8) ^
                              (static_cast<int64_t>(context.objectFrames.end) << 4) ^ layer) +
                             (static_cast<int64_t>(context.objectIndex) << 8);
  Shake shake;
  double weight = 1.0;
  int64_t seedStep = 0;
  // One term per period r, r/2, r/4 ... while the period is at least a frame; without the complex shake only the
  // first.
  for (double termPeriod = static_cast<double>(r); termPeriod >= 1.0; termPeriod *= 0.5) {
    const double position = static_cast<double>(elapsed) / termPeriod;
    const double whole = std::floor(position);
    const auto n = static_cast<int64_t>(whole);
    double angle = (position - whole) * kPi;
    if (n % 2 != 0) angle += kPi;
    // A period of one frame swings from one side to the other every frame.
    const double s = termPeriod == 1.0 ? std::cos(angle) : std::sin(angle);
    double ux = 1.0, uy = 1.0, uz = 1.0;
    if (randomStrength.value) {
      RandomSequence random(objectSeed + 97553 * n + seedStep);
      ux = random.nextUnit();
      uy = random.nextUnit();
      uz = random.nextUnit();
    }
    shake.x += ax * s * ux * weight;
    shake.y += ay * s * uy * weight;
    shake.z += az * s * uz * weight;
    if (!complex.value) break;
    weight *= 0.5;
    seedStep += 3571;
  }
  return shake;
}

EffectBase::ImageHolder& QuakeFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  const Shake shake = shakeAt(context);
  context.transform.x += static_cast<float>(shake.x);
  context.transform.y += static_cast<float>(shake.y);
  context.transform.z += static_cast<float>(shake.z);
  return result;
}

}  // namespace Effect
