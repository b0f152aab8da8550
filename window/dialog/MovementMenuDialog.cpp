/*
 * Adds a row per movement entry of the effect service, in list order; none when the service is
 * absent.
 */
#include "window/dialog/MovementMenuDialog.h"

#include "effect/EffectService.h"

namespace Dialog {

void MovementMenuDialog::loadItems(ListView& listView) {
  if (Effect::EffectService* effects = Effect::EffectService::instance())
    for (Effect::MovementDefine* entry : effects->getMovementList()) addRow(listView, *entry);
}

}  // namespace Dialog
