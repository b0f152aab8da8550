/*
 * Carries an edit-model change from its start to its end. The constructor takes the edit lock
 * exclusively, and the destructor calls end. end lays the scene out, commits the undo step and
 * releases the lock, then refreshes the windows and fires the listeners that the flags name. Each
 * of these steps runs through guarded, so one failure is logged and the remaining steps still run.
 */
#include "edit/UpdateSection.h"

#include <exception>

#include "edit/EditHooks.h"
#include "edit/EditLock.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "system/ErrorReport.h"
#include "system/EventService.h"
#include "system/Log.h"

namespace Edit {
namespace {

// The end must not throw: a failing step is logged and shown, and the end goes on.
template <class Step>
void guarded(const char* what, Step step) noexcept {
  try {
    step();
  } catch (const std::exception& e) {
    System::Log::error("Edit::UpdateSection::~UpdateSection", "%s: %s", what, e.what());
    System::ErrorReport::showException(e);
  } catch (...) {
    System::Log::error("Edit::UpdateSection::~UpdateSection", "%s: unknown exception.", what);
  }
}

}  // namespace

UpdateSection::UpdateSection(EditService& service, Event::EventService* events, std::shared_ptr<Scene> scene,
                             EditLock& lock)
    : editService(&service), eventService(events), scene(std::move(scene)) {
  // heldLock is set only after the lock is taken, so unlock releases only a lock this section
  // holds.
  lock.lockExclusive();
  heldLock = &lock;
}

UpdateSection::~UpdateSection() { end(); }

void UpdateSection::unlock() noexcept {
  // A second call does nothing, because the first one nulls heldLock.
  if (heldLock == nullptr) return;
  heldLock->unlockExclusive();
  heldLock = nullptr;
}

void UpdateSection::end() noexcept {
  if (relayout && scene) {
    guarded("relayout", [this] {
      scene->relayout();
      // Objects that left the scene leave the selection too, so no command takes them as targets.
      scene->selection.dropRemovedObjects();
      if (scene->focusObject && scene->focusObject->layer == -1) {
        // For the current scene the edit service clears the focus; other scenes only drop their
        // pointer.
        if (scene == editService->currentScene) {
          editService->setFocusObject(nullptr);
        } else {
          scene->focusObject.reset();
        }
      }
    });
  }
  // Committed while the lock is still held, after the relayout has settled which objects left the
  // scene.
  if (undoRecorded) guarded("undo commit", [this] { editService->getUndoService().commit(); });
  // Released before the refresh and the listeners, which may open sections of their own and take
  // the lock again.
  unlock();

  const EditHooks& hooks = EditHooks::get();
  if (hooks.refreshSettingWindows) guarded("refresh", [&] { hooks.refreshSettingWindows(*this); });
  if (eventService != nullptr) {
    if (notifyObject) {
      guarded("object listeners", [this] { Event::EventService::fire(eventService->objectUpdateListeners, changedObject); });
    }
    if (notifyLayer) guarded("layer listeners", [this] { Event::EventService::fire(eventService->layerUpdateListeners); });
    if (notifyScene) {
      guarded("scene listeners", [this] { Event::EventService::fire(eventService->currentSceneListeners, sceneId); });
    }
  }
  changedObject.reset();
  scene.reset();
}

}  // namespace Edit
