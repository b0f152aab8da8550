/*
 * Captures an object's layer, frames and nonempty section offsets. Commit decides whether the
 * offsets stay in the step. Restore puts the frames back before the row is marked and the layer is
 * moved.
 */
#include "edit/ObjectUndoUpdate.h"

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"

namespace Edit {

void ObjectUndoUpdate::capture(const Object& object) {
  layer = object.layer;
  start = object.start;
  end = object.end;
  // Empty offsets leave the optional unset, so commit counts that state as zero offsets.
  if (!object.sectionOffsets.empty()) sections = object.sectionOffsets;
}

bool ObjectUndoUpdate::commit(ObjectUndoUpdate& before, ObjectUndoUpdate& after) {
  const size_t beforeCount = before.sections ? before.sections->size() : 0;
  const size_t afterCount = after.sections ? after.sections->size() : 0;
  // Example: 3 differing offsets before and 3 after keeps both copies; 2 before and 3 after drops
  // them, and only the layer and frames decide.
  if (beforeCount == afterCount && beforeCount != 0 && *before.sections != *after.sections) return true;
  before.sections.reset();
  after.sections.reset();
  return before.layer != after.layer || before.start != after.start || before.end != after.end;
}

void ObjectUndoUpdate::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
  section.relayout = true;
  section.resetSettingSection = true;
  section.refreshTime = true;
  object->start = start;
  object->end = end;
  Scene& scene = *section.scene;
  scene.markObjectRow(*object, true, false);
  if (layer != object->layer) scene.setObjectLayer(object, layer);
  if (sections) object->sectionOffsets = *sections;
}

}  // namespace Edit
