#include "edit/ObjectUndoEffect.h"

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"

namespace Edit {

void ObjectUndoEffect::capture(const Object& object) {
  effects = object.effects;
  controlObject = object.controlObject;
}

void ObjectUndoEffect::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
  section.setRebuildFlags();
  object->effects = effects;
  if (object->controlObject == controlObject) return;
  // A scene change replaced by a range control (or back): the row's layer ranges change with it.
  object->controlObject = controlObject;
  section.relayout = true;
  section.scene->markRow(object->layer, false, false, true);
}

}  // namespace Edit
