/*
 * Keeps a scene's selection list in step with each object's selected flag. Adding sets the flag
 * and raises the control flag and the largest layer; clearing and dropping unset them. Group
 * members go one by one through addObject, so each member is checked on its own.
 */
#include "edit/SceneSelection.h"

#include <algorithm>

#include "edit/Group.h"
#include "edit/Object.h"
#include "edit/Scene.h"

namespace Edit {

void SceneSelection::addObject(const std::shared_ptr<Object>& object, Scene& scene) {
  // A second add of a selected object records it as reselected instead of listing it twice; a
  // fresh add resets reselected to null.
  if (object->selected) {
    reselected = object.get();
    return;
  }
  if (scene.getSceneLayer(object->layer).layer->lock) return;
  if (object->controlObject) hasControlObject = 1;
  largestLayer = std::max(largestLayer, object->layer);
  reselected = nullptr;
  object->selected = 1;
  objects.push_back(object);
}

bool SceneSelection::addObjectOrGroup(const std::shared_ptr<Object>& object, Scene& scene) {
  if (object->selected) return false;
  if (!object->group) {
    addObject(object, scene);
    return true;
  }
  // Each member passes through addObject, so members on locked layers are left out while the rest
  // join.
  for (const std::shared_ptr<Object>& member : Group::getSceneObjects(object->group, scene)) addObject(member, scene);
  return true;
}

void SceneSelection::dropRemovedObjects() {
  const auto removed = [](const std::shared_ptr<Object>& object) { return object->layer == -1; };
  // When nothing was removed, the aggregates are left as they are.
  if (std::none_of(objects.begin(), objects.end(), removed)) return;
  for (const std::shared_ptr<Object>& object : objects) {
    if (!removed(object)) continue;
    object->selected = 0;
    if (reselected == object.get()) reselected = nullptr;
  }
  objects.erase(std::remove_if(objects.begin(), objects.end(), removed), objects.end());
  // The control flag and the largest layer can shrink only by being recomputed over the objects
  // that remain; with none left, both end at 0.
  hasControlObject = 0;
  largestLayer = 0;
  for (const std::shared_ptr<Object>& object : objects) {
    if (object->controlObject) hasControlObject = 1;
    largestLayer = std::max(largestLayer, object->layer);
  }
}

void SceneSelection::clear() {
  for (const std::shared_ptr<Object>& object : objects) object->selected = 0;
  objects.clear();
  reselected = nullptr;
  hasControlObject = 0;
  largestLayer = 0;
}

}  // namespace Edit
