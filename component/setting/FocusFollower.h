#pragma once

#include <functional>
#include <memory>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "system/EventService.h"

namespace Component {

// Makes a window follow the focused object: the callback gets the new focus when it changes, and the current
// scene's focused object when the scene changes. The window's alive token ends the calls when it goes.
template <class Window>
void followFocusedObject(Event::EventService& events, std::weak_ptr<Window*> alive,
                         void (Window::*follow)(const std::shared_ptr<Edit::Object>& object)) {
  events.focusObjectListeners.push_back([alive, follow](std::shared_ptr<Edit::Object>& object) {
    if (auto self = alive.lock()) ((*self)->*follow)(object);
  });
  events.currentSceneListeners.push_back([alive, follow](int) {
    auto self = alive.lock();
    if (!self) return;
    const std::shared_ptr<Edit::Scene>& scene = (*self)->editService().getCurrentScene();
    ((*self)->*follow)(scene ? scene->focusObject : nullptr);
  });
}

}  // namespace Component
