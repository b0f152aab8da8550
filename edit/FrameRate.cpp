#include "edit/FrameRate.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "system/IniFile.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/StringHelper.h"

namespace Edit::FrameRate {
namespace {

// A decimal number at the start of the text (leading blanks skipped, the rest ignored), in any locale.
std::optional<double> readDouble(const std::string& text) {
  size_t begin = 0;
  while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  const char* first = text.data() + begin;
  if (begin < text.size() && text[begin] == '+') ++first;
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc() || end == first) return std::nullopt;
  return value;
}

std::optional<Ratio> readRatio(const std::string& text) {
  const std::vector<std::string> parts = System::split(text, '/');
  Ratio ratio{0, 1};
  if (parts[0].empty() || !System::parseInt(parts[0], ratio.rate)) return std::nullopt;
  if (parts.size() > 1 && (parts[1].empty() || !System::parseInt(parts[1], ratio.scale))) return std::nullopt;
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
  int64_t rate = std::llround(fps * 1000000.0);
  int64_t scale = 1000000;
  while (scale > 1 && rate % 10 == 0) {
    rate /= 10;
    scale /= 10;
  }
  return {static_cast<int32_t>(rate), static_cast<int32_t>(scale)};
}

}  // namespace Edit::FrameRate
