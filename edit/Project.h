#pragma once

#include <cstdint>
#include <functional>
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

  // The scene of that id, made (with the next display order: one above the largest given so far) when absent.
  std::shared_ptr<Scene> getScene(int32_t id);
  // Changes a scene's display order; orders are changed through here only, so the largest stays known.
  void setDisplayOrder(Scene& scene, int32_t order);
  // The scene of that id, or empty.
  std::shared_ptr<Scene> findScene(int32_t id) const;
  // The scene's name, or the empty text.
  std::wstring getSceneName(int32_t id) const;
  // The scene that a scene-source key ("*" and the decimal id) names in the edit service's project; null for
  // scene 0 or a missing scene.
  static Scene* findSceneBySourceKey(const std::wstring& key);

  // Empties every scene (their objects no longer count as placed) and drops them; display scene 0, no path.
  void clear();
  // Exchanges everything with another project: scenes, display scene, path and the display orders given.
  void swap(Project& other) noexcept;
  // The smallest id from 1 that no scene has and no object of any scene refers to (an object that showed a
  // deleted scene must not silently show the next new one).
  int32_t getFreeSceneId() const;
  // Every scene in display order; scenes of equal order by id, so the list is the same after a reload.
  std::vector<std::shared_ptr<Scene>> getSceneList() const;
  // The scenes of the list for which the predicate holds, in list order.
  static std::vector<std::shared_ptr<Scene>> filterSceneList(const std::vector<std::shared_ptr<Scene>>& scenes,
                                                             const std::function<bool(const Scene&)>& predicate);
  // The scenes a scene item may offer: every scene but 0 and the display scene, in display order.
  std::vector<std::shared_ptr<Scene>> getSceneItemList() const;
  // Removes a scene other than 0 and the display scene.
  void deleteScene(int32_t id);

  // Writes the project file, replacing the file at path only once the whole text is written: a failed save
  // leaves the previous file as it was. Throws on failure.
  void save(const std::wstring& path) const;
  // Reads a project file into this (cleared) project. An unreadable file, or a bad project, scene or key of a
  // layer section throws; a bad object is skipped and the user told once at the end.
  void load(const std::wstring& path);
  // Re-bases item file paths from the stored project's folder to the folder of the opened path, after asking.
  void updateEffectItemFilePath(const std::wstring& openedPath);

  std::wstring path;
  int32_t displayScene = 0;
  std::unordered_map<int32_t, std::shared_ptr<Scene>> scenes;

 private:
  // A new scene with the next display order, which does not yet count as given.
  std::shared_ptr<Scene> makeScene(int32_t id);
  // The largest display order any scene was given since the project was cleared (-1: none).
  int32_t largestDisplayOrder_ = -1;
};

}  // namespace Edit
