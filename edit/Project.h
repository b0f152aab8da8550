#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Edit {

class Scene;

// The open project: its file path, the scene being edited and every scene by id. Scene 0 always exists while
// a project is open.
class Project {
 public:
  Project();
  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  // The scene of that id, made (with the next display order) when absent.
  std::shared_ptr<Scene> getScene(int32_t id);
  // The scene of that id, or empty.
  std::shared_ptr<Scene> findScene(int32_t id) const;
  // The scene's name, or the empty text.
  std::wstring getSceneName(int32_t id) const;
  // The scene that a scene-source key ("*" and the decimal id) names in the edit service's project; null for
  // scene 0 or a missing scene.
  static Scene* findSceneBySourceKey(const std::wstring& key);

  std::wstring path;
  int32_t displayScene = 0;
  std::unordered_map<int32_t, std::shared_ptr<Scene>> scenes;
};

}  // namespace Edit
