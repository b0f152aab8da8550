/*
 * Adds a row per time-control preset from the effect service's preset manager, in list order; none
 * when the service is absent.
 */
#include "window/dialog/MovementParamsMenuDialog.h"

#include "effect/EffectService.h"

namespace Dialog {

void MovementParamsMenuDialog::loadItems(ListView& listView) {
  if (Effect::EffectService* effects = Effect::EffectService::instance())
    for (Effect::MovementParamsDefine* entry : effects->movementParamsManager.getMovementParamsList())
      addRow(listView, *entry);
}

}  // namespace Dialog
