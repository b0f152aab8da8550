/*
 * Captures the object's group and, on restore, makes the object join it again without setting any
 * update-section flags.
 */
#include "edit/ObjectUndoGroup.h"

#include "edit/Group.h"
#include "edit/Object.h"

namespace Edit {

void ObjectUndoGroup::capture(const Object& object) { group = object.group; }

void ObjectUndoGroup::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
  object->joinGroup(group);
}

}  // namespace Edit
