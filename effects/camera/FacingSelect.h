#pragma once

#include <memory>
#include <string>

#include "effect/EffectItemSelect.h"

namespace Effect {

// The choice of "オブジェクトの向き" (the facing list: 0 standard, 3 face the camera). Files written before the
// list's values were used store the facing as 1; those read back as 3.
class FacingSelect : public EffectItemSelect {
 public:
  FacingSelect(std::vector<EffectItem*>& owner, std::wstring label);

  std::unique_ptr<EffectItem> clone() const override;
  void fromString(const std::string& text) override;
  void fromLegacyString(const std::string& value, const std::string& key, const wchar_t* effectName,
                        bool decimal) override;

  // A stored number as the list's value: 1 (the older form) is 3; other values not in the list are none.
  static bool fromNumber(const std::string& text, int32_t& value);

 protected:
  FacingSelect(const FacingSelect& other) = default;
};

}  // namespace Effect
