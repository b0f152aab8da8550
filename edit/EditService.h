#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "edit/EditLock.h"
#include "edit/Project.h"
#include "edit/ReadSection.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "system/EventService.h"
#include "system/Service.h"

namespace Edit {

class Object;
class Scene;

// The owner of the open project: the project, the current scene, the edit lock and the update and read
// sections that guard every change and every render pass. One process-wide instance
// (System::Service<EditService>); components reach it through EditInstance.
class EditService {
 public:
  EditService();
  ~EditService();
  EditService(const EditService&) = delete;
  EditService& operator=(const EditService&) = delete;

  // Stops playback and takes the edit lock exclusively (waiting for render passes to end).
  UpdateSection beginUpdateSection();
  // Takes the edit lock shared.
  ReadSection beginReadSection();

  // Makes the scene (created when absent) the current and the project's display scene, and points the undo
  // service at its history. Fires nothing: callers announce it through notifyScene.
  void setCurrentScene(int32_t id);
  // Focuses an object of the current scene (empty: none) and tells the focus listeners when it changed.
  void setFocusObject(const std::shared_ptr<Object>& object);
  // The display name of a layer of the current scene.
  std::wstring getLayerName(int32_t index) const;

  const std::shared_ptr<Scene>& getCurrentScene() const { return currentScene; }
  Event::EventService& getEventService() const { return eventService.get(); }
  Undo::UndoService& getUndoService() const { return undoService.get(); }

  System::ServiceRef<Event::EventService> eventService;
  System::ServiceRef<Undo::UndoService> undoService;
  Project project;
  std::shared_ptr<Scene> currentScene;
  EditLock editLock;
};

// The mix-in through which components reach the service.
class EditInstance : public System::ServiceRef<EditService> {
 public:
  EditService& editService() const { return get(); }
};

}  // namespace Edit
