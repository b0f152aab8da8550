#pragma once

#include "effect/EffectItem.h"

namespace Effect {

// A multi-line text. In memory line breaks are single line feeds.
class EffectItemText : public EffectItem {
 public:
  EffectItemText(std::vector<EffectItem*>& owner, std::wstring label, std::wstring text = {});

  // A compact copy (prefixLength or suffixLength not 0) replaces only the middle of this item's text.
  void copyValue(const EffectItem& source) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  // Backslashes doubled, every line break written as backslash and "n".
  std::string toString() const override;
  void fromString(const std::string& text) override;
  // Under the key "text" the legacy value is a hex dump of UTF-16 code units, low byte first.
  void fromLegacyString(const std::string& value, const std::string& key, const wchar_t* effectName,
                        bool decimal) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;

  // Reduces two clones (the text before and after an edit) to their differing middles, for compact undo
  // records: both keep the common prefix and suffix lengths and only their own middle text.
  static void makeDiff(EffectItemText& before, EffectItemText& after);

  std::wstring text;
  int32_t prefixLength = 0;
  int32_t suffixLength = 0;

 protected:
  EffectItemText(const EffectItemText& other) = default;
};

}  // namespace Effect
