#pragma once

#include <cstdint>
#include <string>

namespace Control {

// Number texts of the inputs, read the way the standard conversions read them (leading white space, a sign,
// the number; the rest ignored) and independent of the process locale.
class NumberText {
 public:
  // False when there is no number or it is out of range.
  static bool toDouble(const std::wstring& text, double& value);
  static bool toInt(const std::wstring& text, int32_t& value);
  // "%f" without trailing zeros and then without a trailing point: 1.5 gives "1.5", 30.0 gives "30".
  static std::wstring shortText(double value);
};

}  // namespace Control
