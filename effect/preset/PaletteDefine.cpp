/*
 * Reads and writes palette file lines of the form "index=rrggbb" with an optional "|name".
 * readColors starts from a reset palette and lets each valid line overwrite its index.
 * savePaletteFile formats every entry back, so the two routines round-trip colours to byte
 * precision.
 */
#include "effect/preset/PaletteDefine.h"

#include <algorithm>
#include <cmath>

#include "effect/preset/PresetText.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Effect {
namespace {

// Anything that is not a hex digit gives -1, which the caller treats as rejection.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six hexadecimal digits between optional spaces, as a colour with alpha 1.
bool parseColor(const std::string& text, System::ColorRGBA& color) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  // After trimming spaces exactly six characters must remain. Example: " ff8000 " gives (1, 0.502,
  // 0, 1).
  if (end - begin != 6) return false;
  float channels[3];
  for (int i = 0; i < 3; ++i) {
    const int high = hexDigit(text[begin + 2 * i]);
    const int low = hexDigit(text[begin + 2 * i + 1]);
    if (high < 0 || low < 0) return false;
    channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
  }
  color = {channels[0], channels[1], channels[2], 1.0f};
  return true;
}

// A decimal index from 0 to 63, digits only.
bool parseIndex(const std::string& text, size_t& index) {
  // At most two characters are allowed, so "07" is 7 but "007" is rejected. Values 64 to 99 fail
  // the range check below.
  if (text.empty() || text.size() > 2) return false;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  if (value >= Palette::kColorCount) return false;
  index = value;
  return true;
}

// The value is rounded, then clamped. Example: 0.5 gives lroundf(127.5) = 128, 1.2 gives 306 which
// becomes 255, and a negative value becomes 0. The bounds are long to match lroundf.
int channelByte(float value) { return static_cast<int>(std::clamp(std::lroundf(255.0f * value), 0L, 255L)); }

}  // namespace

PaletteDefine::PaletteDefine(std::shared_ptr<Palette> palette) : palette(std::move(palette)) {}

std::wstring PaletteDefine::getFilePath(const std::wstring& name) {
  return System::FileName::getExpandedPath(L"%Default%/" + name + L".palette");
}

void PaletteDefine::savePaletteFile(const Palette& palette) {
  const std::wstring path = getFilePath(palette.name);
  System::Log::info("Effect::PaletteDefine::savePaletteFile", L"save palette file : %s", path.c_str());
  std::string text;
  for (size_t i = 0; i < palette.colors.size(); ++i) {
    const PaletteColor& entry = palette.colors[i];
    // Hex is written in lowercase, e.g. "9=df0000".
    text += System::format("%d=%02x%02x%02x", static_cast<int>(i), channelByte(entry.color.r),
                           channelByte(entry.color.g), channelByte(entry.color.b));
    // readColors keeps a name only up to its next '|', so any bar inside a name is lost on reload.
    if (!entry.name.empty()) text += "|" + System::wideToUtf8(entry.name);
    text += "\r\n";
  }
  System::File::replaceContents(path, text.data(), text.size());
}

void PaletteDefine::readColors(const std::vector<std::string>& lines, Palette& palette) {
  // Indexes with no valid line keep the default PaletteColor.
  palette.colors.assign(Palette::kColorCount, PaletteColor{});
  for (const std::string& line : lines) {
    std::string left;
    std::string right;
    size_t index = 0;
    if (!PresetText::splitPair(line, '=', left, right) || !parseIndex(left, index)) continue;
    const size_t bar = right.find('|');
    System::ColorRGBA color;
    // With no bar, substr(0, npos) takes the whole right side.
    if (!parseColor(right.substr(0, bar), color)) continue;
    std::wstring name;
    if (bar != std::string::npos) {
      const size_t next = right.find('|', bar + 1);
      // The name runs from the first bar to the next one or to the end. Example: "ff0000|red|x"
      // gives "red".
      name = System::utf8ToWide(right.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1));
    }
    palette.colors[index] = PaletteColor{color, std::move(name)};
  }
}

}  // namespace Effect
