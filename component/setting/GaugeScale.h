#pragma once

#include <cstdint>

#include "render/FramePosition.h"

namespace Component {

// The section gauge's mapping between an object's frames and the pixels of its bar. The bar is W pixels wide and
// starts `margin` pixels into the gauge; the object's N = E - S + 1 frames spread over its W - 1 steps. Its
// points are those of the object (P0 = S, Pk = S + b[k-1], P(n+1) = E + 1); the end point, one frame past the
// last frame, is drawn on the bar's last pixel.
class GaugeScale {
 public:
  // A point is hit within this many pixels on either side.
  static constexpr int32_t kHitDistance = 8;

  GaugeScale(const Render::ObjectFrames& object, int32_t barWidth, int32_t margin);

  int32_t pointCount() const { return object_.pointCount(); }
  // The frame of point k (the end point is E + 1).
  int32_t point(int32_t k) const;
  // Whether positions can be turned into frames: a bar of 2 pixels or more and an object of 2 frames or more.
  bool canConvert() const { return width_ >= 2 && frameCount_ >= 2; }

  // The bar x of a frame: (f - S)(W - 1) / (N - 1), 0 for a bar or object without steps; -1 outside S .. E.
  int32_t px(int64_t frame) const;
  // The bar x of point k: px of its frame, and W - 1 for the end point.
  int32_t pointX(int32_t k) const;
  // The frame at a gauge x (margin included), rounded to the nearest frame; S when there are no steps.
  int32_t frameAt(int32_t x) const;
  // The point under a gauge x: the point whose bar x is nearest (the earlier on a tie), when it lies within
  // kHitDistance pixels; -1 otherwise. Measured in pixels, so the end point, drawn on the last pixel, can be hit
  // however few frames the bar's pixels span.
  int32_t hitTestPoint(int32_t x) const;

 private:
  // The first point whose bar x is at least x.
  int32_t firstPointAtOrRight(int32_t x) const;

  Render::ObjectFrames object_;
  int32_t width_;
  int32_t margin_;
  int64_t frameCount_;
};

}  // namespace Component
