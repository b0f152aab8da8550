/*
 * Reads the facing choice, taking stored numbers first: the older 1 maps to camera facing, and
 * anything else falls back to the base parsing.
 */
#include "effects/camera/FacingSelect.h"

#include "effects/OptionList.h"

namespace Effect {

FacingSelect::FacingSelect(std::vector<EffectItem*>& owner, std::wstring label)
    : EffectItemSelect(owner, std::move(label), OptionList::kFacingNormal, &OptionList::objectFacing) {}

std::unique_ptr<EffectItem> FacingSelect::clone() const { return std::unique_ptr<EffectItem>(new FacingSelect(*this)); }

// Matching is on exact text: "0" is normal, "1" or "3" is camera, and anything else, including "2"
// or "3.0", returns false.
bool FacingSelect::fromNumber(const std::string& text, int32_t& value) {
  if (text == "0") {
    value = OptionList::kFacingNormal;
  } else if (text == "1" || text == "3") {
    value = OptionList::kFacingCamera;
  } else {
    return false;
  }
  return true;
}

void FacingSelect::fromString(const std::string& text) {
  // On a match the value is set and base parsing is skipped; on a miss fromNumber leaves the value
  // alone.
  if (fromNumber(text, value)) return;
  EffectItemSelect::fromString(text);
}

void FacingSelect::fromLegacyString(const std::string& text, const std::string& key, const wchar_t* effectName,
                                    bool decimal) {
  if (fromNumber(text, value)) return;
  EffectItemSelect::fromLegacyString(text, key, effectName, decimal);
}

}  // namespace Effect
