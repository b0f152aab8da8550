#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Edit {

class Group;

// Numbers groups while a project is saved, loaded or objects are pasted: a writer numbers the groups it meets
// by first appearance (from 1); a reader makes one new group per number it meets. The two directions are
// independent tables.
class GroupIndexMap {
 public:
  // The number of a group, giving it the next number at its first appearance.
  int32_t getIndex(const std::shared_ptr<Group>& group);
  // The group of a number, made at the number's first appearance.
  std::shared_ptr<Group> getGroup(int32_t index);

  std::unordered_map<Group*, int32_t> indexes;
  std::unordered_map<int32_t, std::shared_ptr<Group>> groups;
  int32_t next = 1;
};

}  // namespace Edit
