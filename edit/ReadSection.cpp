#include "edit/ReadSection.h"

#include "edit/EditLock.h"
#include "edit/Scene.h"

namespace Edit {

ReadSection::ReadSection(Event::EventService* events, std::shared_ptr<Scene> scene, EditLock& lock)
    : eventService(events), scene(std::move(scene)) {
  lock.lockShared();
  heldLock = &lock;
}

ReadSection::~ReadSection() {
  if (heldLock != nullptr) heldLock->unlockShared();
  heldLock = nullptr;
  scene.reset();
}

}  // namespace Edit
