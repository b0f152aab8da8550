/*
 * Takes a snapshot of the colour window's current and previous colours, compares two snapshots
 * channel by channel, and writes a snapshot back into the window in one setColors call.
 */
#include "edit/ColorSettingUndoUpdate.h"

#include "edit/UpdateSection.h"

namespace Component {

void ColorSettingUndoUpdate::capture(const ColorSetting& setting) {
  color = setting.getColor();
  previous = setting.getPreviousColor();
}

bool ColorSettingUndoUpdate::commit(ColorSettingUndoUpdate& before, ColorSettingUndoUpdate& after) {
  // != is true for a NaN on either side, which counts as a change.
  for (size_t i = 0; i < 4; ++i) {
    if (before.color[i] != after.color[i] || before.previous[i] != after.previous[i]) return true;
  }
  return false;
}

void ColorSettingUndoUpdate::restore(Edit::UpdateSection& section,
                                     const std::shared_ptr<ColorSetting>& setting) const {
  // Both views are flagged for refresh in the section before the colours are handed back.
  section.refreshSetting = true;
  section.refreshColor = true;
  setting->setColors(color, previous);
}

}  // namespace Component
