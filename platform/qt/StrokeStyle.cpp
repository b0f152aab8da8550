/*
 * Checks stroke style properties and builds an immutable StrokeStyle, turning each named dash
 * style into its on-off pattern in stroke widths and checking a custom list before copying it.
 */
#include "platform/qt/StrokeStyle.h"

#include <cmath>

namespace Platform {

int32_t StrokeStyle::create(const StrokeStyleProperties& properties, const float* dashes, int dashCount,
                            std::shared_ptr<StrokeStyle>* out) {
  // Once out is known to be valid it is cleared, so every later failure leaves it null.
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  std::vector<float> pattern;
  switch (properties.dashStyle) {
    case DashStyle::Solid:
      break;
    case DashStyle::Dash:
      pattern = {2.0f, 2.0f};
      break;
    case DashStyle::Dot:
      pattern = {0.0f, 2.0f};
      break;
    case DashStyle::DashDot:
      pattern = {2.0f, 2.0f, 0.0f, 2.0f};
      break;
    case DashStyle::DashDotDot:
      pattern = {2.0f, 2.0f, 0.0f, 2.0f, 0.0f, 2.0f};
      break;
    case DashStyle::Custom: {
      if (!dashes || dashCount <= 0) return kDrawInvalidArgument;
      float sum = 0.0f;
      for (int i = 0; i < dashCount; ++i) {
        if (!std::isfinite(dashes[i]) || dashes[i] < 0.0f) return kDrawInvalidArgument;
        sum += dashes[i];
      }
      // A list whose entries sum to zero, such as {0, 0}, is refused just like a list with a
      // negative or non-finite entry.
      if (sum <= 0.0f) return kDrawInvalidArgument;
      // For {3, 1, 2} the pattern becomes {3, 1, 2, 3, 1, 2}: on 3, off 1, on 2, off 3, on 1, off
      // 2.
      pattern.assign(dashes, dashes + dashCount);
      // An odd list repeats once more so that dashes and gaps alternate.
      if (dashCount % 2) pattern.insert(pattern.end(), dashes, dashes + dashCount);
      break;
    }
    default:
      return kDrawInvalidArgument;
  }
  // This check comes after the switch, so a named style that is passed a list is refused even
  // though the switch ignored the list.
  if (properties.dashStyle != DashStyle::Custom && dashCount > 0) return kDrawInvalidArgument;
  if (!std::isfinite(properties.miterLimit) || !std::isfinite(properties.dashOffset)) return kDrawInvalidArgument;
  std::shared_ptr<StrokeStyle> style(new StrokeStyle());
  style->properties_ = properties;
  // A low limit is clamped, not refused: 0.5 becomes 1.
  if (style->properties_.miterLimit < 1.0f) style->properties_.miterLimit = 1.0f;
  style->pattern_ = std::move(pattern);
  *out = std::move(style);
  return kDrawOk;
}

}  // namespace Platform
