/*
 * Fills the dialog's list with one row per entry of the effect service's list; with no service the
 * list stays empty.
 */
#include "window/dialog/EffectMenuDialog.h"

#include "effect/EffectService.h"

namespace Dialog {

void EffectMenuDialog::loadItems(ListView& listView) {
  if (Effect::EffectService* effects = Effect::EffectService::instance())
    for (Effect::EffectMenuDefine* entry : effects->getEffectList(0, 0, 0)) addRow(listView, *entry);
}

}  // namespace Dialog
