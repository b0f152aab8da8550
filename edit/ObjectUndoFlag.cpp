/*
 * Saves an object's clipping and camera flags as booleans and writes them back as 0 or 1, asking
 * the update section to rebuild.
 */
#include "edit/ObjectUndoFlag.h"

#include "edit/Object.h"
#include "edit/UpdateSection.h"

namespace Edit {

void ObjectUndoFlag::capture(const Object& object) {
  clipping = object.clipping != 0;
  camera = object.camera != 0;
}

void ObjectUndoFlag::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
  section.setRebuildFlags();
  object->clipping = clipping ? 1 : 0;
  object->camera = camera ? 1 : 0;
}

}  // namespace Edit
