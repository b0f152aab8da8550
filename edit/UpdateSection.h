#pragma once

#include <cstdint>
#include <memory>

namespace Event {
class EventService;
}  // namespace Event

namespace Edit {

class EditLock;
class EditService;
class Object;
class Scene;

// One change of the edit model, held on the user-interface thread's stack (made by
// EditService::beginUpdateSection). It holds the edit lock exclusively; its end lays the scene out, commits
// the recorded undo step, releases the lock and only then refreshes the windows and fires the listeners that
// its flags name. The end also runs when the change throws, and lets no exception out. Sections never nest on
// one thread; listeners fired by the end may open their own.
class UpdateSection {
 public:
  UpdateSection(EditService& service, Event::EventService* events, std::shared_ptr<Scene> scene, EditLock& lock);
  ~UpdateSection();
  UpdateSection(const UpdateSection&) = delete;
  UpdateSection& operator=(const UpdateSection&) = delete;

  // Sets notifyObject with the changed object.
  void setObject(std::shared_ptr<Object> object) {
    notifyObject = true;
    changedObject = std::move(object);
  }
  // Sets notifyScene with the scene to announce.
  void setScene(int32_t id) {
    notifyScene = true;
    sceneId = id;
  }
  // The refresh flags of a change to an effect chain or its values.
  void setRebuildFlags() {
    rebuildSetting = true;
    refreshTime = true;
    refreshColor = true;
    refreshText = true;
  }
  bool isLocked() const { return heldLock != nullptr; }

  EditService* editService;
  Event::EventService* eventService;
  std::shared_ptr<Scene> scene;
  bool relayout = false;
  bool rebuildSetting = false;
  bool resetSettingSection = false;
  bool refreshSetting = false;
  bool refreshTime = false;
  bool refreshColor = false;
  bool refreshText = false;
  bool notifyObject = false;
  bool notifyLayer = false;
  bool notifyScene = false;
  std::shared_ptr<Object> changedObject;
  int32_t sceneId = 0;
  bool undoRecorded = false;
  EditLock* heldLock = nullptr;

 private:
  void end() noexcept;
  void unlock() noexcept;
};

}  // namespace Edit
