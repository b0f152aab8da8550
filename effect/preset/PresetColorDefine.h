#pragma once

#include <cstdint>
#include <string>

#include "effect/MenuDefineBase.h"
#include "effect/preset/Palette.h"

namespace Effect {

// A preset colour: a named palette entry offered by the preset-colour menu of colour items, with its menu
// entry (group "Color", named by the preset name).
class PresetColorDefine : public Menu::MenuDefineBase {
 public:
  PresetColorDefine(const PaletteColor& color, int32_t order);

  std::wstring getName() override;

  PaletteColor color;
  std::wstring name;
};

}  // namespace Effect
