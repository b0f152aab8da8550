#pragma once

#include <array>

namespace Component {

// A handle on the colour setting window's colour state, which the window provides: the colour being edited
// and the previous colour its preview shows beside it (red, green, blue, alpha each).
class ColorSetting {
 public:
  using Color = std::array<float, 4>;
  virtual ~ColorSetting() = default;
  virtual Color getColor() const = 0;
  virtual Color getPreviousColor() const = 0;
  virtual void setColors(const Color& color, const Color& previous) = 0;
};

}  // namespace Component
