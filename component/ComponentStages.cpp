#include "component/ComponentStages.h"

#include "component/editor/EditComponent.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/color/EffectColorSettingComponent.h"
#include "component/setting/text/EffectTextSettingComponent.h"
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
  stages.push_back(window<EffectColorSettingComponent>("Component::EffectColorSettingComponent"));
  stages.push_back(window<EffectTextSettingComponent>("Component::EffectTextSettingComponent"));
  return stages;
}

}  // namespace Component
