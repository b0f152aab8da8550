#include "component/ComponentStages.h"

#include "component/editor/EditComponent.h"
#include "component/editor/ExplorerComponent.h"
#include "component/editor/LogComponent.h"
#include "component/editor/ObjectListComponent.h"
#include "component/editor/PreviewEditComponent.h"
#include "component/editor/SceneListComponent.h"
#include "component/editor/StatusComponent.h"
#include "component/editor/menu/MenuSet.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/color/EffectColorSettingComponent.h"
#include "component/setting/text/EffectTextSettingComponent.h"
#include "component/setting/time/EffectTimeSettingComponent.h"
#include "system/Service.h"

namespace Component {
namespace {

template <class T>
Window::Application::Stage window(const char* name) {
  return {name, [] { System::Service<T>::acquire(); }, [] { System::Service<T>::release(); }};
}

}  // namespace

std::vector<Window::Application::Stage> componentStages() {
  std::vector<Window::Application::Stage> stages;
  // Each window joins here, in the order the editor builds them.
  stages.push_back(window<EditComponent>("Component::EditComponent"));

  // The footer and the window title, right after the timeline.
  stages.push_back(window<StatusComponent>("Component::StatusComponent"));

  stages.push_back(window<SettingComponent>("Component::SettingComponent"));
  stages.push_back(window<PreviewEditComponent>("Component::PreviewEditComponent"));
  stages.push_back(window<EffectColorSettingComponent>("Component::EffectColorSettingComponent"));
  stages.push_back(window<EffectTimeSettingComponent>("Component::EffectTimeSettingComponent"));
  stages.push_back(window<EffectTextSettingComponent>("Component::EffectTextSettingComponent"));

  // The lists, the media explorers and the log, after the setting windows.
  stages.push_back(window<SceneListComponent>("Component::SceneListComponent"));
  stages.push_back(window<ObjectListComponent>("Component::ObjectListComponent"));
  stages.push_back(window<ExplorerComponentList>("Component::ExplorerComponentList"));
  stages.push_back(window<LogComponent>("Component::LogComponent"));

  // The menu bar, once every window it lists exists.
  stages.push_back(window<Menu::MenuSet>("Menu::MenuSet"));
  return stages;
}

}  // namespace Component
