/*
 * Builds and resolves scene paths: a scene is named by an asterisk followed by its id. findScene
 * looks the id up in the edit service's project.
 */
#include "render/cache/CacheInstance.h"

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "render/cache/CacheService.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace Cache {

CacheInstance::CacheInstance() : cacheService(CacheService::instance()) {}

// A copy takes the service instance again rather than copying the source's.
CacheInstance::CacheInstance(const CacheInstance&) : cacheService(CacheService::instance()) {}

std::wstring CacheInstance::makeScenePath(int32_t sceneId) { return L"*" + std::to_wstring(sceneId); }

std::shared_ptr<Edit::Scene> CacheInstance::findScene(const std::wstring& path) {
  if (!isScenePath(path)) return {};
  int id = 0;
  // Text that does not parse as a number, and id 0, give no scene.
  if (!System::parseInt(System::wideToUtf8(path.substr(1)), id) || id == 0) return {};
  Edit::EditService* edit = System::Service<Edit::EditService>::get();
  // Without the edit service there is no project to search.
  if (edit == nullptr) return {};
  return edit->project.findScene(id);
}

}  // namespace Cache
