#pragma once

#include "effect/EffectItem.h"

namespace Effect {

// A colour (kind 7), or a colour that may also be no colour (kind 14). Effects set the colour after
// constructing the item.
class EffectItemColor : public EffectItem {
 public:
  EffectItemColor(std::vector<EffectItem*>& owner, std::wstring label, uint8_t kind = kColor);

  void copyValue(const EffectItem& source) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  // Six lower-case hex digits; the empty text for no colour.
  std::string toString() const override;
  // The empty text means no colour; otherwise exactly six hex digits (blanks around them ignored). Any other
  // text throws and leaves the colour as it was.
  void fromString(const std::string& text) override;
  // Legacy lines: "no_..." keys switch the colour off, "color_yc..." keys carry YCbCr.
  void fromLegacyString(const std::string& value, const std::string& key, const wchar_t* effectName,
                        bool decimal) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;

  void setColor(uint8_t r, uint8_t g, uint8_t b) {
    red = r;
    green = g;
    blue = b;
    noColor = false;
  }

  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool noColor = false;

 protected:
  EffectItemColor(const EffectItemColor& other) = default;
};

}  // namespace Effect
