#include "component/ComponentStages.h"

#include "component/editor/EditComponent.h"
#include "component/setting/SettingComponent.h"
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
  stages.push_back(window<SettingComponent>("Component::SettingComponent"));
  stages.push_back(window<EffectTimeSettingComponent>("Component::EffectTimeSettingComponent"));
  return stages;
}

}  // namespace Component
