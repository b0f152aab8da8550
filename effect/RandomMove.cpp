/*
 * Produces smooth pseudo-random values between an item's first two values. A hash of the step
 * number and the item's link index gives a sample for each period boundary. getValue splits the
 * section offset into a whole step and a fraction, builds Bézier control points from neighbouring
 * samples with System::smoothMiddle, and evaluates the cubic between the two samples around the
 * frame. The preview gets no movement path for it.
 */
#include "effect/RandomMove.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectItemNumber.h"
#include "system/Curve.h"

namespace Effect {

RandomMove::RandomMove() : MovementBase(L"ランダム移動", -1, -1, -1, 2, {15.0}, true, true, false) {}

float RandomMove::sample(int64_t step, int64_t group) {
  // Wrapping unsigned 64-bit arithmetic; step and group enter sign-extended.
  const uint64_t n = static_cast<uint64_t>(step);
  const uint64_t g = static_cast<uint64_t>(group);
  uint64_t x = g * 135829u + n * 97553u;
  x = (x ^ (x << 17) ^ 0x137bd137bd137bd1ull) + g;
  x = (x ^ (x >> 19) ^ 0x37bd137bd137bd13ull) + n;
  x = (x ^ (x << 41) ^ 0x7bd137bd137bd137ull) + g;
  x = (x ^ (x >> 47) ^ 0xbd137bd137bd137bull) + n;
  uint64_t y = x * 97555u - (x / 135829u) * 135829u;
  y = (y << 17) ^ y ^ 0x137bd137bd137bd1ull;
  y = (y >> 19) ^ y ^ 0x37bd137bd137bd13ull;
  y = (y << 41) ^ y ^ 0x7bd137bd137bd137ull;
  y = (y >> 47) ^ y ^ 0xbd137bd137bd137bull;
  // The remainder is at most 2^32, so scaled by 2^-32 the sample stays within 0 .. 1.
  return static_cast<float>(y % 4294967297ull) * (1.0f / 4294967296.0f);
}

double RandomMove::getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                            const Render::RenderContext* context) const {
  const std::vector<double>& parameters = item.getMovementParams();
  // The period as read from a file may be any double: NaN and anything below 1 mean 1, and a period far beyond
  // any object's length is one that never ends.
  const double first = parameters.empty() ? 1.0 : parameters[0];
  // A parameter of 15 gives period 15, while 0.5 or NaN gives 1, since NaN >= 1.0 is false.
  const int64_t period = first >= 1.0 ? static_cast<int64_t>(std::min(first, 1.0e15)) : 1;
  // Example: offset 37 with period 15 gives steps 2.47, so f is 2 and c is 0.47, which blends the
  // samples of steps 2 and 3.
  const double steps = position.sectionOffset / static_cast<double>(period);
  const double whole = std::floor(steps);
  const auto f = static_cast<int64_t>(whole);
  const double c = steps - whole;
  // Items at other positions in one link group draw different sequences.
  const int64_t g = item.linkIndex();
  const double a = item.valueAt(0);
  const double span = item.valueAt(1) - a;
  const auto s = [&](int64_t n) { return a + sample(n, g) * span; };
  const double c1 = System::smoothMiddle(s(f - 1), s(f), s(f + 1));
  const double c2 = System::smoothMiddle(s(f + 2), s(f + 1), s(f));
  const double u = 1.0 - c;
  // At c 0 this is s(f) and at c 1 it is s(f + 1), so the curve passes through every step's
  // sample.
  return s(f) * u * u * u + 3.0 * c1 * c * u * u + 3.0 * c2 * c * c * u + s(f + 1) * c * c * c;
}

bool RandomMove::hasMovementPath(const EffectItemNumber& item) const { return false; }

}  // namespace Effect
