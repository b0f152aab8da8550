/*
 * Makes groups and turns a group's members into the scene's shared pointers for them.
 */
#include "edit/Group.h"

#include "edit/Object.h"
#include "edit/Scene.h"

namespace Edit {

std::shared_ptr<Group> Group::create() { return std::make_shared<Group>(); }

std::vector<std::shared_ptr<Object>> Group::getSceneObjects(const std::shared_ptr<Group>& group, Scene& scene) {
  std::vector<std::shared_ptr<Object>> found;
  if (!group) return found;
  for (Object* member : group->members) {
    // A member whose layer is -1 has left its row and is skipped.
    if (member->layer == -1) continue;
    std::shared_ptr<Object> object =
        scene.getSceneLayer(member->layer).findNearestObject(member->start, member->start);
    if (object) found.push_back(std::move(object));
  }
  return found;
}

}  // namespace Edit
