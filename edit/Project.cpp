#include "edit/Project.h"

#include <algorithm>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace Edit {

Project::Project() = default;

Project::~Project() = default;

std::shared_ptr<Scene> Project::getScene(int32_t id) {
  auto found = scenes.find(id);
  if (found != scenes.end()) return found->second;
  int32_t order = -1;
  for (const auto& [key, scene] : scenes) order = std::max(order, scene->displayOrder);
  auto scene = std::make_shared<Scene>(id, order + 1);
  scenes.emplace(id, scene);
  return scene;
}

std::shared_ptr<Scene> Project::findScene(int32_t id) const {
  auto found = scenes.find(id);
  return found == scenes.end() ? nullptr : found->second;
}

std::wstring Project::getSceneName(int32_t id) const {
  std::shared_ptr<Scene> scene = findScene(id);
  return scene ? scene->name : std::wstring();
}

Scene* Project::findSceneBySourceKey(const std::wstring& key) {
  EditService* service = System::Service<EditService>::get();
  if (service == nullptr || key.empty()) return nullptr;
  int id = 0;
  if (!System::parseInt(System::wideToUtf8(key.substr(1)), id) || id == 0) return nullptr;
  return service->project.findScene(id).get();
}

}  // namespace Edit
