/*
 * Maps an object's frames to the pixels of the section gauge's bar and back, and finds the point a
 * click lands on. The frame count and the products are kept in 64 bits. hitTestPoint
 * binary-searches the points by their bar x, so it relies on that x not falling as k rises.
 */
#include "component/setting/GaugeScale.h"

#include <cstdlib>

namespace Component {

GaugeScale::GaugeScale(const Render::ObjectFrames& object, int32_t barWidth, int32_t margin)
    : object_(object),
      width_(barWidth),
      margin_(margin),
      frameCount_(static_cast<int64_t>(object.end) - object.start + 1) {}

int32_t GaugeScale::point(int32_t k) const {
  if (k <= 0) return object_.start;
  const int32_t n = static_cast<int32_t>(object_.sections.size());
  if (k > n) return object_.end + 1;
  return object_.start + object_.sections[k - 1];
}

int32_t GaugeScale::px(int64_t frame) const {
  if (frame < object_.start || frame >= object_.start + frameCount_) return -1;
  if (width_ - 1 < 1 || frameCount_ - 1 < 1) return 0;
  return static_cast<int32_t>((frame - object_.start) * (width_ - 1) / (frameCount_ - 1));
}

int32_t GaugeScale::pointX(int32_t k) const {
  if (k >= pointCount() - 1) return width_ - 1;
  return px(point(k));
}

int32_t GaugeScale::frameAt(int32_t x) const {
  if (width_ - 1 < 1 || frameCount_ - 1 < 1) return object_.start;
  // Rounds by adding half the width. With S 100, 11 frames, W 21 and margin 4, x 14 gives (10 * 10
  // + 10) / 20 = 5, which is frame 105.
  const int64_t offset = ((frameCount_ - 1) * (static_cast<int64_t>(x) - margin_) + width_ / 2) / (width_ - 1);
  return static_cast<int32_t>(object_.start + offset);
}

int32_t GaugeScale::firstPointAtOrRight(int32_t x) const {
  int32_t low = 0, high = pointCount();
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (pointX(middle) < x) low = middle + 1;
    else high = middle;
  }
  return low;
}

int32_t GaugeScale::hitTestPoint(int32_t x) const {
  if (width_ < 1) return -1;
  const int32_t bar = x - margin_;
  int32_t best = -1;
  const int32_t right = firstPointAtOrRight(bar);
  // Searching again at that pixel lands on the earliest point drawn there, so a tie goes to the
  // earlier point.
  if (right > 0) best = firstPointAtOrRight(pointX(right - 1));  // the earliest point on that pixel
  if (right < pointCount() && (best < 0 || std::abs(pointX(right) - bar) < std::abs(pointX(best) - bar))) {
    best = right;
  }
  if (best < 0 || std::abs(pointX(best) - bar) > kHitDistance) return -1;
  return best;
}

}  // namespace Component
