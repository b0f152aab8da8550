#pragma once

#include <memory>
#include <vector>

#include "component/editor/ComponentWindow.h"
#include "component/editor/ListenerGuard.h"
#include "edit/EditService.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "window/control/ListItemControl.h"
#include "window/control/TitleHeaderControl.h"

namespace Effect {
class EffectBase;
}

namespace Window {
class BaseMenu;
}

namespace Component {

// The object list: for the current scene, the object under the cursor frame on each layer (top layer first),
// filtered by the kind and the medium of each object's first effect. One row (ObjectButtonControl) per object;
// the context menu holds the edit commands of the selection and the display options. One process-wide
// instance (System::Service).
class ObjectListComponent : public ComponentWindow, public Edit::EditInstance, public Event::EventInstance {
 public:
  // The display options, 1 shown and 0 hidden.
  struct DisplayOptions {
    int32_t media = 1;
    int32_t filter = 1;
    int32_t control = 1;
    int32_t video = 1;
    int32_t audio = 1;
  };

  ObjectListComponent();
  ~ObjectListComponent() override;

  // Collects the objects and re-binds the rows to them, or makes the rows anew when their number changed.
  void updateObjectList();
  void collectObjects();
  // The objects of a scene that the options show, in layer order: on each layer up to the last one holding an
  // object, the object whose frames (both ends included) hold the cursor frame.
  static std::vector<std::shared_ptr<Edit::Object>> collectObjects(const Edit::Scene& scene,
                                                                   const DisplayOptions& options);
  static bool isShown(const Effect::EffectBase& first, const DisplayOptions& options);

  void procContextMenu(int x, int y) override;
  void appendWindowMenu(Window::BaseMenu& menu) override;

  DisplayOptions options;
  std::vector<std::shared_ptr<Edit::Object>> objects;
  Control::TitleHeaderControl header;
  Control::ListItemControl list;

 private:
  System::Config config_{"Window.object.list"};
  System::Config::Int parameters_[5] = {
      {config_, "DisplayMediaObject", &options.media, 1},
      {config_, "DisplayFilterObject", &options.filter, 1},
      {config_, "DisplayControlObject", &options.control, 1},
      {config_, "DisplayVideoObject", &options.video, 1},
      {config_, "DisplayAudioObject", &options.audio, 1},
  };
  System::Config::AutoSave autoSave_{config_};
  ListenerGuard guard_;
};

}  // namespace Component
