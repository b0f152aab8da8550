#pragma once

#include <memory>

#include "edit/ColorSetting.h"

namespace Edit {
class UpdateSection;
}  // namespace Edit

namespace Component {

// The colour window's current and previous colours.
class ColorSettingUndoUpdate {
 public:
  void capture(const ColorSetting& setting);
  void restore(Edit::UpdateSection& section, const std::shared_ptr<ColorSetting>& setting) const;
  // Any difference counts, and a NaN on either side is one.
  static bool commit(ColorSettingUndoUpdate& before, ColorSettingUndoUpdate& after);

  ColorSetting::Color color{};
  ColorSetting::Color previous{};
};

}  // namespace Component
