/*
 * Keeps the project's scenes by id and reads and writes the project file. Scenes are made through
 * makeScene with the next display order, and largestDisplayOrder_ tracks the largest order given
 * so that new scenes go above it. getSceneList sorts by order, then by id, and save numbers its
 * scene sections in that order. Saving composes the whole text in memory before replacing the
 * file. Loading checks that the file is regular and looks like a project, then reads the project,
 * scene, layer and object sections in that order, skips bad objects, and lays out every scene.
 */
#include "edit/Project.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <unordered_set>

#include "edit/EditHooks.h"
#include "edit/EditService.h"
#include "edit/GroupIndexMap.h"
#include "edit/IniWriter.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemMaskSelect.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/StringHelper.h"
#include "system/Text.h"
#include "system/TranslateService.h"

namespace Edit {
namespace {

// True only for a nonempty run of ASCII digits; a sign, a space or any other character fails.
bool isNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The project file's section names: "project", "scene.N", "layer.K", "n" and "n.m".
bool isProjectSectionName(const std::string& name) {
  // Examples: "scene.3", "layer.0", "12" and "12.4" pass; "scene", "scene.", "x.1" and "1.a" fail.
  if (name == "project") return true;
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return isNumber(name);
  const std::string head = name.substr(0, dot);
  return (head == "scene" || head == "layer" || isNumber(head)) && isNumber(name.substr(dot + 1));
}

}  // namespace

Project::Project() = default;

Project::~Project() = default;

// The lookup comes first; only an absent id makes a scene, and that scene's order then counts as
// given.
std::shared_ptr<Scene> Project::getScene(int32_t id) {
  auto found = scenes.find(id);
  if (found != scenes.end()) return found->second;
  std::shared_ptr<Scene> scene = makeScene(id);
  largestDisplayOrder_ = std::max(largestDisplayOrder_, scene->displayOrder);
  return scene;
}

std::shared_ptr<Scene> Project::makeScene(int32_t id) {
  // One above the largest order (which a file may set to any number: the largest stays the largest).
  const int32_t order = largestDisplayOrder_ < INT32_MAX ? largestDisplayOrder_ + 1 : INT32_MAX;
  auto scene = std::make_shared<Scene>(id, order);
  // Both callers here check that the id is absent first, so emplace always inserts.
  scenes.emplace(id, scene);
  return scene;
}

void Project::setDisplayOrder(Scene& scene, int32_t order) {
  // The largest only grows: lowering one scene's order leaves it as it was, so new scenes still go
  // above every order given.
  scene.displayOrder = order;
  largestDisplayOrder_ = std::max(largestDisplayOrder_, order);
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
  // The first character is skipped and the rest is parsed as a decimal id; a parse failure or id 0
  // gives null, and so does an id with no scene.
  if (!System::parseInt(System::wideToUtf8(key.substr(1)), id) || id == 0) return nullptr;
  return service->project.findScene(id).get();
}

void Project::clear() {
  // Each scene is cleared before the map drops it, because other holders of the shared pointer,
  // such as a ReadSection, may keep it alive.
  for (const auto& [id, scene] : scenes) scene->clear();
  scenes.clear();
  // -1, so the next scene made gets order 0.
  largestDisplayOrder_ = -1;
  displayScene = 0;
  path.clear();
}

void Project::swap(Project& other) noexcept {
  scenes.swap(other.scenes);
  std::swap(displayScene, other.displayScene);
  path.swap(other.path);
  std::swap(largestDisplayOrder_, other.largestDisplayOrder_);
}

int32_t Project::getFreeSceneId() const {
  std::unordered_set<int32_t> used;
  for (const auto& [id, scene] : scenes) {
    used.insert(id);
    for (const std::unique_ptr<SceneLayer>& row : scene->layers) {
      for (const std::shared_ptr<Object>& object : row->objects) {
        // Objects that are off the scene (layer -1) reserve no id.
        if (object->layer == -1) continue;
        for (const auto& effect : object->effects) {
          for (const Effect::EffectItem* item : effect->items) {
            // A scene item's integer counts as a scene id; a mask select counts only with no
            // figure index and a nonnegative scene id.
            if (item->kind == Effect::EffectItem::kScene) {
              if (const auto* integer = dynamic_cast<const Effect::EffectItemInteger*>(item)) used.insert(integer->value);
            } else if (const auto* mask = dynamic_cast<const Effect::EffectItemMaskSelect*>(item)) {
              if (mask->figureIndex < 0 && mask->sceneId >= 0) used.insert(mask->sceneId);
            }
          }
        }
      }
    }
  }
  // Counts up from 1, so 0 is never returned; example: with {0, 1, 2, 5} used, the result is 3.
  int32_t id = 1;
  while (used.count(id) != 0) ++id;
  return id;
}

std::vector<std::shared_ptr<Scene>> Project::getSceneList() const {
  std::vector<std::shared_ptr<Scene>> list;
  list.reserve(scenes.size());
  for (const auto& [id, scene] : scenes) list.push_back(scene);
  // The map's order differs between runs: ties must not be left to it.
  std::sort(list.begin(), list.end(), [](const std::shared_ptr<Scene>& a, const std::shared_ptr<Scene>& b) {
    return a->displayOrder != b->displayOrder ? a->displayOrder < b->displayOrder : a->id < b->id;
  });
  return list;
}

std::vector<std::shared_ptr<Scene>> Project::filterSceneList(const std::vector<std::shared_ptr<Scene>>& scenes,
                                                             const std::function<bool(const Scene&)>& predicate) {
  std::vector<std::shared_ptr<Scene>> list;
  for (const std::shared_ptr<Scene>& scene : scenes) {
    if (predicate(*scene)) list.push_back(scene);
  }
  return list;
}

std::vector<std::shared_ptr<Scene>> Project::getSceneItemList() const {
  const int32_t shown = displayScene;
  // Scene 0 and the displayed scene are left out, the same two that deleteScene refuses to remove.
  return filterSceneList(getSceneList(), [shown](const Scene& scene) { return scene.id != 0 && scene.id != shown; });
}

void Project::deleteScene(int32_t id) {
  // Scene 0 and the displayed scene are never removed; an unknown id does nothing.
  if (id == 0 || id == displayScene) return;
  auto found = scenes.find(id);
  if (found == scenes.end()) return;
  // Cleared before it is erased, for the same reason as in clear.
  found->second->clear();
  scenes.erase(found);
}

void Project::save(const std::wstring& target) const {
  const std::wstring expanded = System::FileName::getExpandedPath(target);
  System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", expanded.c_str());
  // The whole text is composed first; only a complete file replaces the previous one.
  System::File file = System::File::createInMemory();
  // The project section comes first, holding the path and the display scene that load reads from
  // it.
  IniWriter::writeSection(file, "project");
  IniWriter::writeText(file, "file", path);
  IniWriter::writeInt(file, "display.scene", displayScene);
  // One group map serves every object written, just as load uses a single map for all object
  // sections.
  GroupIndexMap groups;
  // Layer and object sections are numbered across all scenes, not per scene, because load reads
  // each kind from 0 up to the first missing number.
  int32_t layerCount = 0;
  int32_t objectCount = 0;
  const std::vector<std::shared_ptr<Scene>> list = getSceneList();
  for (size_t n = 0; n < list.size(); ++n) {
    const Scene& scene = *list[n];
    // Scene sections are numbered by list position, so display order decides their order in the
    // file; load takes the id from the "scene" key, not from this number.
    IniWriter::writeSection(file, "scene." + std::to_string(n));
    scene.saveIniFile(file, scene.id);
    const int32_t highest = scene.getHighestObjectRow();
    // Rows above the one getHighestObjectRow returns are not written, even when they hold
    // settings.
    for (int32_t r = 0; r <= highest && r < scene.getLayerCount(); ++r) {
      const SceneLayer& row = *scene.layers[r];
      if (row.layer->hasSetting()) {
        IniWriter::writeSection(file, "layer." + std::to_string(layerCount++));
        row.layer->saveIniFile(file, scene.id, r);
      }
      for (const std::shared_ptr<Object>& object : row.objects) {
        if (object->layer != r) continue;  // left the row; dropped at the next relayout
        // The running object count, as text, names the section ("0", "1", ...); the scene's focus
        // object is passed so the writer can mark it.
        LayerObjectManager::saveObjectIniFile(file, scene.id, std::to_string(objectCount++), *object, groups,
                                              scene.focusObject.get());
      }
    }
  }
  // Back to the start, so that the whole composed text is read out.
  file.seek(0);
  const std::string bytes = file.readToEnd();
  // Only this call touches the target file.
  System::File::replaceContents(expanded, bytes.data(), bytes.size());
}

void Project::load(const std::wstring& source) {
  const std::wstring expanded = System::FileName::getExpandedPath(source);
  // A file that cannot be opened is a failed load, never an empty project that a later save would write over
  // it. Only regular files: a device or a pipe named as a project would never end.
  {
    // The file is opened only for the check and is closed at the end of this block; IniFile opens
    // it again by name.
    System::File readable(expanded, System::File::kRead);
    struct stat status {};
    if (fstat(readable.handle(), &status) != 0 || !S_ISREG(status.st_mode)) {
      throw System::Exception::fromFormat("Edit::Project::load", "failed to open file.", L"%s", expanded.c_str());
    }
  }
  System::IniFile store;
  store.loadFile(expanded);
  // A file without a single section of this format (another program's file, random bytes, an empty file) would
  // read as an empty project under its name, and the next save would write over it.
  const System::IniFile::SectionMap& sections = store.sections();
  const auto ofProject = [](const auto& section) { return isProjectSectionName(section.first); };
  if (std::none_of(sections.begin(), sections.end(), ofProject)) {
    throw System::Exception::fromFormat("Edit::Project::load", "no project section.", L"%s", expanded.c_str());
  }

  const System::IniFile::SectionRef header = store.getSection("project");
  // The stored path has its separators normalized and is expanded; a missing key gives the empty
  // text.
  path = System::FileName::getExpandedPath(
      System::FileName::normalizeSeparators(header.findValue("file").toString(std::wstring())));
  displayScene = header.findValue("display.scene").toInt(0);

  // Scene sections are read from number 0 up to the first one with no keys, so a gap ends the
  // list.
  for (int n = 0;; ++n) {
    const System::IniFile::SectionRef section = store.getSection("scene", n);
    if (section.keys().empty()) break;
    // The order the section gives counts, not the one the scene was made with.
    const int32_t id = section.getValue("scene").toInt();
    std::shared_ptr<Scene> scene = findScene(id);
    // A scene whose id repeats is loaded again in place, not duplicated.
    if (!scene) scene = makeScene(id);
    scene->loadIniFile(section);
    // loadIniFile has set displayOrder from the file; passing it back here records it if it is the
    // largest so far.
    setDisplayOrder(*scene, scene->displayOrder);
  }
  for (int k = 0;; ++k) {
    const System::IniFile::SectionRef section = store.getSection("layer", k);
    if (section.keys().empty()) break;
    // A layer section without a scene key belongs to scene 0; getScene makes the scene if no scene
    // section named it.
    const int32_t sceneId = section.findValue("scene").toInt(0);
    const int32_t row = section.getValue("layer").toInt();
    if (!LayerObjectManager::isValidLayer(row)) {
      // Settings of a row that cannot exist: that section alone is skipped.
      System::Log::warn("Edit::Project::load", "invalid layer number %d in layer.%d", row, k);
      continue;
    }
    std::shared_ptr<Scene> scene = getScene(sceneId);
    // The rows are extended up to this one before its settings are read into it.
    scene->extendLayer(row);
    scene->layers[row]->layer->loadIniFile(section);
  }
  GroupIndexMap groups;
  bool failed = false;
  // Object sections are named by bare numbers from 0; the first missing number ends the loop, and
  // no later section is read.
  for (int n = 0;; ++n) {
    const std::string name = std::to_string(n);
    const System::IniFile::SectionRef section = store.getSection(name);
    if (section.keys().empty()) break;
    // A throw while loading one object is caught here, so only that object is skipped and the rest
    // still load.
    try {
      std::shared_ptr<Scene> scene = getScene(section.findValue("scene").toInt(0));
      std::shared_ptr<Object> object = scene->loadObjectIniFile(*scene, store, name, groups);
      // A nonzero focus key makes this object the scene's focus; if several have it, the last one
      // read wins.
      if (section.findValue("focus").toInt(0) != 0) scene->focusObject = object;
    } catch (const std::exception& e) {
      System::Log::warn("Edit::Project::load", "object [%s] skipped: %s", name.c_str(), e.what());
      failed = true;
    }
  }
  // Each scene is laid out once, after all objects are placed.
  for (const auto& [id, scene] : scenes) scene->relayout();
  // The error is posted once, however many objects failed.
  if (failed) {
    Event::EventService::postError(Translate::TranslateService::translate(
        Translate::TranslateService::Kind::Message, L"一部のオブジェクトの読み込みに失敗しました"));
  }
}

void Project::updateEffectItemFilePath(const std::wstring& openedPath) {
  // Without a folder there is no old place: "/" alone would match, and replace, every separator of every path.
  const std::wstring storedFolder = System::FileName::getDirectory(path);
  if (storedFolder.empty()) return;
  // Example: a stored path of /a/p with an opened path of /b/p gives the old folder /a/ and the
  // new folder /b/.
  const std::wstring oldFolder = System::FileName::getExpandedPath(storedFolder + L"/");
  const std::wstring newFolder =
      System::FileName::getDirectory(System::FileName::getExpandedPath(openedPath)) + L"/";
  // A case-insensitive prefix test on the whole old folder, trailing separator included, so /a/x
  // matches and /ab/x does not.
  const auto startsWithFolder = [&](const std::wstring& file) {
    if (file.size() < oldFolder.size()) return false;
    for (size_t i = 0; i < oldFolder.size(); ++i) {
      if (std::towlower(file[i]) != std::towlower(oldFolder[i])) return false;
    }
    return true;
  };
  bool confirmed = false;
  // Scenes are walked in display order, and only rows up to the highest object row, as save walks
  // them.
  for (const std::shared_ptr<Scene>& scene : getSceneList()) {
    const int32_t highest = scene->getHighestObjectRow();
    for (int32_t r = 0; r <= highest && r < scene->getLayerCount(); ++r) {
      for (const std::shared_ptr<Object>& object : scene->layers[r]->objects) {
        for (const auto& effect : object->effects) {
          for (Effect::EffectItem* item : effect->items) {
            const std::wstring* file = item->getFilePath();
            // Only paths under the old folder whose file is missing are moved; a file that still
            // exists keeps its path.
            if (file == nullptr || !startsWithFolder(*file) || System::File::exists(*file)) continue;
            // The question is asked once, at the first such file, after playback stops; a cancel,
            // or no ask hook, returns before any path has changed.
            if (!confirmed) {
              const EditHooks& hooks = EditHooks::get();
              const wchar_t* question = Translate::TranslateService::translate(
                  Translate::TranslateService::Kind::Message,
                  L"プロジェクトファイルのパスが変更されています。\n\n以前のプロジェクトパスの配下の指定ファイルが存在しない場合は\n"
                  L"現在のプロジェクトパスの配下に変更しますか？");
              if (hooks.stopPlayback) hooks.stopPlayback();
              if (!hooks.askOkCancel || !hooks.askOkCancel(question)) return;
              confirmed = true;
            }
            // The old folder is replaced by the new one in a copy, which is then set on the item.
            std::wstring moved = *file;
            System::replaceAll(moved, oldFolder, newFolder.c_str());
            System::Log::info("Edit::Project::updateEffectItemFilePath", L"update file path [%s] -> [%s]",
                              file->c_str(), moved.c_str());
            item->setFilePath(moved);
          }
        }
      }
    }
  }
}

}  // namespace Edit
