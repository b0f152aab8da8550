/*
 * Captures the layer range of an object's first effect, or 0 when it has no effects, and restores
 * it while marking the object's row for relayout and rebuild.
 */
#include "edit/ObjectUndoLayerRange.h"

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemLayerRange.h"

namespace Edit {

void ObjectUndoLayerRange::capture(const Object& object) {
  layerRange = object.effects.empty() ? 0 : object.effects.front()->getLayerRange().value;
}

void ObjectUndoLayerRange::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
  section.relayout = true;
  section.setRebuildFlags();
  section.scene->markRow(object->layer, false, false, true);
  // An object without effects still gets the marks, but no value is written.
  if (!object->effects.empty()) object->effects.front()->getLayerRange().value = layerRange;
}

}  // namespace Edit
