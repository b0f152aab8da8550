/*
 * Holds the edit lock shared from construction to destruction; the scene is taken only after
 * locking and dropped only after unlocking.
 */
#include "edit/ReadSection.h"

#include "edit/EditLock.h"
#include "edit/Scene.h"

namespace Edit {

ReadSection::ReadSection(Event::EventService* events, const std::shared_ptr<Scene>& current, EditLock& lock)
    : eventService(events) {
  lock.lockShared();
  heldLock = &lock;
  scene = current;
}

ReadSection::~ReadSection() {
  if (heldLock != nullptr) heldLock->unlockShared();
  heldLock = nullptr;
  scene.reset();
}

}  // namespace Edit
