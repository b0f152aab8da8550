/*
 * Captures an object's layer and, on restore, either moves the object back onto that row or takes
 * it out of the scene.
 */
#include "edit/ObjectUndoCreateDelete.h"

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"

namespace Edit {

void ObjectUndoCreateDelete::capture(const Object& object) { layer = object.layer; }

void ObjectUndoCreateDelete::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
  section.relayout = true;
  Scene& scene = *section.scene;
  if (layer != -1) {
    if (object->layer != layer && LayerObjectManager::isValidLayer(layer)) scene.setObjectLayer(object, layer);
    return;
  }
  // The row is marked while the object still holds its old layer, before -1 takes it out.
  scene.markObjectRow(*object, false, true);
  object->layer = -1;
}

}  // namespace Edit
