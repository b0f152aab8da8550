#include "edit/EditService.h"

#include "edit/EditHooks.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "system/TranslateService.h"

namespace Edit {

EditService::EditService() {
  auto section = beginUpdateSection();
  setCurrentScene(0);
}

EditService::~EditService() {
  getUndoService().history = nullptr;
  currentScene.reset();
}

UpdateSection EditService::beginUpdateSection() {
  const EditHooks& hooks = EditHooks::get();
  if (hooks.stopPlayback) hooks.stopPlayback();
  return UpdateSection(*this, &getEventService(), currentScene, editLock);
}

ReadSection EditService::beginReadSection() { return ReadSection(&getEventService(), currentScene, editLock); }

void EditService::setCurrentScene(int32_t id) {
  project.displayScene = id;
  currentScene = project.getScene(id);
  getUndoService().history = &currentScene->undoHistory;
}

void EditService::setFocusObject(const std::shared_ptr<Object>& object) {
  if (!currentScene || currentScene->focusObject == object) return;
  currentScene->focusObject = object;
  Event::EventService::fire(getEventService().focusObjectListeners, currentScene->focusObject);
}

std::wstring EditService::getLayerName(int32_t index) const {
  if (currentScene) {
    const std::wstring& name = currentScene->getSceneLayer(index).layer->name;
    if (!name.empty()) return name;
  }
  using Translate::TranslateService;
  return TranslateService::translate(TranslateService::Kind::Name, L"Layer") + std::to_wstring(index + 1);
}

}  // namespace Edit
