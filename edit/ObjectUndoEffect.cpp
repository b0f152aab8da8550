#include "edit/ObjectUndoEffect.h"

#include "edit/Object.h"
#include "edit/UpdateSection.h"

namespace Edit {

void ObjectUndoEffect::capture(const Object& object) { effects = object.effects; }

void ObjectUndoEffect::restore(UpdateSection& section, const std::shared_ptr<Object>& object) const {
  section.setRebuildFlags();
  object->effects = effects;
}

}  // namespace Edit
