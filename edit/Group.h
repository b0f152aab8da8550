#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

namespace Edit {

class Object;
class Scene;

// Objects that are selected and moved together. Members hold the group by shared pointer, so it lives as long
// as one member does; the group itself only points back at them.
class Group {
 public:
  static std::shared_ptr<Group> create();

  // The members that lie in the scene, found through their rows (members in the set's order).
  static std::vector<std::shared_ptr<Object>> getSceneObjects(const std::shared_ptr<Group>& group, Scene& scene);

  std::unordered_set<Object*> members;
};

}  // namespace Edit
