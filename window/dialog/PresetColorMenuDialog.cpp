/*
 * Adds a row per preset colour from the effect service's palette manager, in list order; none when
 * the service is absent.
 */
#include "window/dialog/PresetColorMenuDialog.h"

#include "effect/EffectService.h"

namespace Dialog {

void PresetColorMenuDialog::loadItems(ListView& listView) {
  if (Effect::EffectService* effects = Effect::EffectService::instance())
    for (Effect::PresetColorDefine* entry : effects->paletteManager.getPresetColorList()) addRow(listView, *entry);
}

}  // namespace Dialog
