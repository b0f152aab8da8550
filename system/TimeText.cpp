/*
 * Splits a signed time in seconds into sign, hours, minutes, seconds and hundredths, then prints
 * those parts into a caller's buffer of kTimeTextSize wide characters, with or without the
 * hundredths.
 */
#include "system/TimeText.h"

#include <cmath>
#include <cstdint>

#include "system/Format.h"

namespace System {
namespace {

struct Parts {
  const wchar_t* sign;
  int hours, minutes, seconds, hundredths;
};

// Converting a double beyond the int range is undefined; such times (and NaN) are clamped instead.
int64_t truncateClamped(double value) {
  // NaN fails every comparison, so it takes this branch and gives 0, just like a negative value.
  if (!(value >= 0)) return 0;
  if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int64_t>(value);
}

Parts split(double seconds) {
  Parts p{seconds < 0 ? L"-" : L"", 0, 0, 0, 0};
  double a = std::fabs(seconds);
  auto total = static_cast<int32_t>(truncateClamped(a));
  p.hours = total / 3600;
  p.minutes = (total % 3600) / 60;
  p.seconds = total % 60;
  // Example: -3725.678 gives sign "-", total 3725, hours 1, minutes 125 / 60 = 2, seconds 5, and
  // hundredths 372567 % 100 = 67, which prints "-01:02:05.67".
  p.hundredths = static_cast<int>(truncateClamped(a * 100) % 100);
  return p;
}

}  // namespace

void formatTimeCentisecond(wchar_t* buffer, double seconds) {
  Parts p = split(seconds);
  formatInto(buffer, kTimeTextSize, L"%s%02d:%02d:%02d.%02d", p.sign, p.hours, p.minutes, p.seconds, p.hundredths);
}

void formatTimeSecond(wchar_t* buffer, double seconds) {
  Parts p = split(seconds);
  formatInto(buffer, kTimeTextSize, L"%s%02d:%02d:%02d", p.sign, p.hours, p.minutes, p.seconds);
}

}  // namespace System
