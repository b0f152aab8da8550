/*
 * An RGB colour item with an optional no-colour state. fromString checks the length before handing
 * the text to the shared colour parser. fromLegacyString also understands "no_" flag keys and
 * YCbCr values packed as hex digits. setColor clears noColor, so every path that sets a colour
 * also switches no colour off.
 */
#include "effect/EffectItemColor.h"

#include <algorithm>
#include <cmath>

#include "system/StringHelper.h"
#include "system/Color.h"
#include "system/Exception.h"
#include "system/Format.h"

namespace Effect {

EffectItemColor::EffectItemColor(std::vector<EffectItem*>& owner, std::wstring label, uint8_t kind)
    : EffectItem(owner, kind, std::move(label)) {}

void EffectItemColor::copyValue(const EffectItem& source) {
  const auto& other = dynamic_cast<const EffectItemColor&>(source);
  red = other.red;
  green = other.green;
  blue = other.blue;
  noColor = other.noColor;
}

bool EffectItemColor::equals(const EffectItem& other) const {
  const auto& item = dynamic_cast<const EffectItemColor&>(other);
  return red == item.red && green == item.green && blue == item.blue && noColor == item.noColor;
}

std::unique_ptr<EffectItem> EffectItemColor::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemColor(*this));
}

std::string EffectItemColor::toString() const {
  if (noColor) return {};
  // %02x gives two lower-case digits per channel; for example 255,128,0 gives "ff8000".
  return System::format("%02x%02x%02x", red, green, blue);
}

void EffectItemColor::fromString(const std::string& text) {
  if (text.empty()) {
    // Black is stored under no colour so that two no-colour items compare equal field by field.
    setColor(0, 0, 0);
    noColor = true;
    return;
  }
  // The colour parser leaves its output alone for a text of another length; such a text is rejected here so
  // that the reader reports it and the item keeps its colour.
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  // The length is counted between the first and last non-blank characters. An all-blank text
  // (first is npos) skips this check and goes to the parser.
  if (first != std::string::npos && last - first + 1 != 6) {
    throw System::Exception::fromMessage("Effect::EffectItemColor::fromString", "invalid color text.",
                                         text.c_str());
  }
  // Seeded with the current colour so that any channel the parser leaves untouched keeps its
  // value.
  System::ColorRGB24 rgb = {red, green, blue};
  System::toRGB(text, rgb);
  setColor(rgb[0], rgb[1], rgb[2]);
}

void EffectItemColor::fromLegacyString(const std::string& value, const std::string& key, const wchar_t* effectName,
                                       bool decimal) {
  // rfind at position 0 tests for the prefix. A positive flag switches the colour off; zero or
  // less leaves the item as it was.
  if (key.rfind("no_", 0) == 0) {
    if (System::toInt(value) > 0) {
      setColor(0, 0, 0);
      noColor = true;
    }
    return;
  }
  if (key.rfind("color_yc", 0) == 0) {
    // Twelve hex digits hold three 16-bit signed values (Y, Cb, Cr), each with its low byte first;
    // any other length is ignored.
    if (value.size() != 12) return;
    float component[3];
    for (int i = 0; i < 3; ++i) {
      const int low = System::toInt(value.substr(i * 4, 2), 16);
      const int high = System::toInt(value.substr(i * 4 + 2, 2), 16);
      // For example, digits "0010" give low 0x00 and high 0x10, so 4096; "00f0" gives 0xf000,
      // which is -4096 as int16.
      component[i] = static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8))));
    }
    const float y = component[0];
    const float cb = component[1];
    const float cr = component[2];
    const auto toByte = [](float level) {
      // Levels use a 4096 scale: 4096 maps to 255. A level of 2048 gives 127.5, which rounds to
      // 128; results are clamped to 0..255.
      return static_cast<uint8_t>(std::clamp<long>(std::lround(level * 255.0f / 4096.0f), 0, 255));
    };
    // With Y 4096 and Cb and Cr both 0, every channel is 4096, which gives white (255,255,255).
    setColor(toByte(y + 1.402f * cr), toByte(y - 0.344f * cb - 0.714f * cr), toByte(y + 1.772f * cb));
    return;
  }
  // Any other key is read as the text form.
  fromString(value);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemColor::createControl(Component::EffectSetting& block,
                                                                                 EffectBase& effect) {
  return makeControl(block, effect);
}

}  // namespace Effect
