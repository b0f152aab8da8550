#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Edit {
class Scene;
}  // namespace Edit

namespace Cache {

class CacheService;

// The mix-in of the sources that read media through the caches (movie, audio, image, scene and waveform
// sources): the cache service's pointer, taken from the process-wide one when the source is made (null without
// a cache service: the source then reads nothing).
class CacheInstance {
 protected:
  CacheInstance();
  CacheInstance(const CacheInstance&);
  CacheInstance& operator=(const CacheInstance&) { return *this; }

 public:
  // "*" followed by the scene id in decimal: the path under which a scene's frames and blocks are cached.
  static std::wstring makeScenePath(int32_t sceneId);
  // The scene a path names ("*" and a decimal id) in the open project; null for id 0, an unknown id, or a path
  // that names no scene.
  static std::shared_ptr<Edit::Scene> findScene(const std::wstring& path);
  static bool isScenePath(const std::wstring& path) { return !path.empty() && path[0] == L'*'; }

  CacheService* cacheService;
};

}  // namespace Cache
