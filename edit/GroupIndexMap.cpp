/*
 * Converts between groups and file numbers in both directions.
 */
#include "edit/GroupIndexMap.h"

#include "edit/Group.h"

namespace Edit {

int32_t GroupIndexMap::getIndex(const std::shared_ptr<Group>& group) {
  // emplace keeps an existing entry, so only a new group takes next; e.g. groups A, B, A get 1, 2,
  // 1.
  auto [entry, added] = indexes.emplace(group.get(), next);
  if (added) ++next;
  return entry->second;
}

std::shared_ptr<Group> GroupIndexMap::getGroup(int32_t index) {
  std::shared_ptr<Group>& group = groups[index];
  if (!group) group = Group::create();
  return group;
}

}  // namespace Edit
