#pragma once

#include <memory>
#include <vector>

#include "platform/qt/DrawTypes.h"

namespace Platform {

enum class CapStyle { Flat = 0, Square = 1, Round = 2, Triangle = 3 };
enum class LineJoin { Miter = 0, Bevel = 1, Round = 2, MiterOrBevel = 3 };
enum class DashStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };

struct StrokeStyleProperties {
  CapStyle startCap = CapStyle::Flat;
  CapStyle endCap = CapStyle::Flat;
  CapStyle dashCap = CapStyle::Flat;
  LineJoin lineJoin = LineJoin::Miter;
  // The longest a miter may reach from the joint, in half stroke widths.
  float miterLimit = 10.0f;
  DashStyle dashStyle = DashStyle::Solid;
  // In stroke widths.
  float dashOffset = 0.0f;
};

// How a stroke looks beyond its width: caps, joins and dashes. Dash lengths are in stroke widths, so a dash
// pattern scales with the stroke. Immutable once made (StrokeStyle::create).
class StrokeStyle {
 public:
  // Checks the properties as a stroke style must be: a custom style needs a non-empty list of dashes that are
  // finite, not negative and not all zero; other styles take no list. A miter limit below 1 is raised to 1.
  static int32_t create(const StrokeStyleProperties& properties, const float* dashes, int dashCount,
                        std::shared_ptr<StrokeStyle>* out);

  const StrokeStyleProperties& properties() const { return properties_; }
  // The dash pattern that is drawn: on, off, on, off, ... lengths in stroke widths; empty for a solid line.
  const std::vector<float>& pattern() const { return pattern_; }

 private:
  StrokeStyle() = default;
  StrokeStyleProperties properties_;
  std::vector<float> pattern_;
};

}  // namespace Platform
