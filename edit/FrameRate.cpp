#include "edit/FrameRate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "system/IniFile.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/StringHelper.h"

namespace Edit::FrameRate {
namespace {

// A decimal number as the standard string-to-double conversion reads it (leading white space skipped, the rest
// ignored), in any locale.
std::optional<double> readDouble(const std::string& text) {
  try {
    return System::toDouble(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// "rate/scale" or "rate". A pair that cannot be a frame rate (a rate or scale below 1) is no preset: a scene
// given it would divide by zero.
std::optional<Ratio> readRatio(const std::string& text) {
  const std::vector<std::string> parts = System::split(text, '/');
  Ratio ratio{0, 1};
  if (parts[0].empty() || !System::parseInt(parts[0], ratio.rate)) return std::nullopt;
  if (parts.size() > 1 && (parts[1].empty() || !System::parseInt(parts[1], ratio.scale))) return std::nullopt;
  if (ratio.rate < 1 || ratio.scale < 1) return std::nullopt;
  return ratio;
}

// Calls back for every readable preset in the section's order until the callback says stop.
void forEachPreset(const std::function<bool(double fps, const Ratio& ratio)>& callback) {
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  if (settings == nullptr) return;
  for (const auto& [key, value] : settings->getSystemStore().getSection("FrameRate").keys()) {
    const std::optional<double> fps = readDouble(key);
    const std::optional<Ratio> ratio = readRatio(value.text);
    if (fps && ratio && !callback(*fps, *ratio)) return;
  }
}

}  // namespace

double toFps(int32_t rate, int32_t scale) {
  std::optional<double> found;
  forEachPreset([&](double fps, const Ratio& ratio) {
    if (ratio.rate != rate || ratio.scale != scale) return true;
    found = fps;
    return false;
  });
  if (found) return *found;
  return static_cast<double>(rate) / scale;
}

Ratio fromFps(double fps) {
  std::optional<Ratio> found;
  forEachPreset([&](double key, const Ratio& ratio) {
    if (key != fps) return true;
    found = ratio;
    return false;
  });
  if (found) return *found;
  // Numbers no pair of 32-bit integers can hold end at the nearest one, never in an overflow.
  const double scaled = std::clamp(fps * 1000000.0, -9.0e18, 9.0e18);
  int64_t rate = std::isnan(scaled) ? 0 : std::llround(scaled);
  int64_t scale = 1000000;
  while (scale > 1 && rate % 10 == 0) {
    rate /= 10;
    scale /= 10;
  }
  rate = std::clamp<int64_t>(rate, INT32_MIN, INT32_MAX);
  return {static_cast<int32_t>(rate), static_cast<int32_t>(scale)};
}

}  // namespace Edit::FrameRate
