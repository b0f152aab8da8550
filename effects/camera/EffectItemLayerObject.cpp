/*
 * A layer number item ranging from 0 to 1000 in steps of 1, shown as "---". clone goes through the
 * copy constructor, and copyStructureToHidden makes the three hidden items match this item's point
 * structure with zeroed values.
 */
#include "effects/camera/EffectItemLayerObject.h"

namespace Effect {

EffectItemLayerObject::EffectItemLayerObject(std::vector<EffectItem*>& owner, std::wstring label)
    : EffectItemNumber(owner, std::move(label), 0, 0, 1000, 1) {
  displayText = L"---";
}

// The hidden items are not in the initialiser list, so they take their default initialisers and
// register in the copy's own hiddenItems.
EffectItemLayerObject::EffectItemLayerObject(const EffectItemLayerObject& other) : EffectItemNumber(other) {}

std::unique_ptr<EffectItem> EffectItemLayerObject::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemLayerObject(*this));
}

void EffectItemLayerObject::copyStructureToHidden() {
  for (EffectItemNumber* hidden : {&hiddenX, &hiddenY, &hiddenZ}) {
    hidden->movement = movement;
    hidden->params = params;
    hidden->timeCurve = timeCurve;
    hidden->flags = flags;
    // The values are sized like this item's and zeroed, ready to be filled.
    hidden->values.assign(values.size(), 0);
  }
}

}  // namespace Effect
