#pragma once

#include <memory>

namespace Event {
class EventService;
}  // namespace Event

namespace Edit {

class EditLock;
class Scene;

// A render pass's view of the model: holds the current scene and the edit lock shared for its whole walk.
class ReadSection {
 public:
  // Takes the lock, then the scene that `current` names: the user-interface thread switches the current scene
  // only under the exclusive lock.
  ReadSection(Event::EventService* events, const std::shared_ptr<Scene>& current, EditLock& lock);
  ~ReadSection();
  ReadSection(const ReadSection&) = delete;
  ReadSection& operator=(const ReadSection&) = delete;

  Event::EventService* eventService;
  std::shared_ptr<Scene> scene;
  EditLock* heldLock = nullptr;
};

}  // namespace Edit
