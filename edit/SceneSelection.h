#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Edit {

class Object;
class Scene;

// The selected objects of a scene, in the order they were added. Every listed object has its selected flag
// set; the operations keep the two in step.
class SceneSelection {
 public:
  // Adds an object unless its layer is locked; an object that is already selected only becomes the reselected
  // object.
  void addObject(const std::shared_ptr<Object>& object, Scene& scene);
  // Adds the object or, for a grouped object, every member in the scene; false when it is already selected.
  bool addObjectOrGroup(const std::shared_ptr<Object>& object, Scene& scene);
  // Clears every selected flag and the record.
  void clear();
  // Drops the objects that left the scene (layer -1), as a delete, a split or an undo leaves them, and brings
  // the control flag and the largest layer in line with the rest.
  void dropRemovedObjects();
  bool empty() const { return objects.empty(); }

  std::vector<std::shared_ptr<Object>> objects;
  Object* reselected = nullptr;
  uint8_t hasControlObject = 0;
  int32_t largestLayer = 0;
};

}  // namespace Edit
