/*
 * Joining appends this member to the shared list; destroying any member clears that list for every
 * member.
 */
#include "window/control/EditFocusGroup.h"

namespace Control {

EditFocusGroup::~EditFocusGroup() {
  if (members) members->clear();
}

void EditFocusGroup::setGroup(std::shared_ptr<List> list) {
  members = std::move(list);
  if (members) members->push_back(this);
}

}  // namespace Control
