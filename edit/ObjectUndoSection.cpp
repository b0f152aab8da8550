/*
 * Captures and restores an object's section offsets as a whole, asking the update section to reset
 * the setting section and refresh the time.
 */
#include "edit/ObjectUndoSection.h"

#include "edit/Object.h"
#include "edit/UpdateSection.h"

namespace Edit {

void ObjectUndoSection::capture(const Object& object) { sections = object.sectionOffsets; }

void ObjectUndoSection::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
  section.resetSettingSection = true;
  section.refreshTime = true;
  object->sectionOffsets = sections;
}

}  // namespace Edit
