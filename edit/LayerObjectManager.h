#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/SceneLayer.h"
#include "system/IniFile.h"

namespace System {
class File;
}  // namespace System

namespace Edit {

class GroupIndexMap;
class Object;
class Scene;

// The layer rows of a scene and the operations that place objects on them. Rows may hold objects that left
// them and be out of order between an edit and the next relayout (which every update section with relayout
// runs); the searches on rows hold only after it.
class LayerObjectManager {
 public:
  // Layer indexes run from 0 to kMaxLayerCount - 1; anything beyond is refused, so a damaged file or a bad
  // argument cannot make millions of rows.
  static constexpr int32_t kMaxLayerCount = 10000;

  LayerObjectManager();
  virtual ~LayerObjectManager();
  LayerObjectManager(const LayerObjectManager&) = delete;
  LayerObjectManager& operator=(const LayerObjectManager&) = delete;

  static bool isValidLayer(int32_t index) { return index >= 0 && index < kMaxLayerCount; }
  int32_t getLayerCount() const { return static_cast<int32_t>(layers.size()); }

  // Rows and layers.
  SceneLayer& getSceneLayer(int32_t index);
  const SceneLayer& getSceneLayer(int32_t index) const;
  // Adds rows until index exists; an index outside 0..kMaxLayerCount-1 throws "invalid layer number.".
  void extendLayer(int32_t index);
  bool moveLayer(int32_t from, int32_t to);
  // Puts a row with the given layer (or a fresh one) at `at`, every row from there on moving down by one.
  std::shared_ptr<Layer> insertLayer(int32_t at, std::shared_ptr<Layer> layer);
  // Takes every object off the row, moves it to the end (every row below moves up by one) and gives it a fresh
  // layer. The opposite of insertLayer, as undo needs.
  std::shared_ptr<Layer> deleteLayer(int32_t index);
  // Takes every object out of the scene, drops every row and makes row 0 again.
  void clear();
  // Calls back (start, end, the range ends on this layer) for the control objects above `layer` whose range
  // reaches it and whose frames overlap first..last.
  void forEachLayerRange(int32_t layer, int32_t first, int32_t last,
                         const std::function<void(int32_t start, int32_t end, bool last)>& callback) const;

  // Objects.
  std::shared_ptr<Object> createObject(int32_t layer, int32_t start, int32_t end);
  // A new object whose first effect is the named effect with its defaults; on failure no object remains.
  std::shared_ptr<Object> createObjectByName(const std::wstring& effectName, int32_t layer, int32_t start,
                                             int32_t end);
  // Takes an object that was just created out of its row again (a failed creation or load).
  void removeObject(const std::shared_ptr<Object>& object);
  // Moves the object to another row (the old row drops it at the next relayout).
  void setObjectLayer(const std::shared_ptr<Object>& object, int32_t layer);
  void setObjectLength(Object& object, int32_t length, bool keepEnd);
  // Where a new object of the span start..end goes on a row: moved right past every object that the start
  // falls in (keeping its length), its end cut before the next object. Adds rows up to the layer.
  void fitSpan(int32_t layer, int32_t& start, int32_t& end);
  // Sets the length bounded by the next object; the section offsets scale with it.
  void scaleObjectLength(Object& object, int32_t length);
  // Sets the row flags that a change of the object asks for; an index outside the rows is ignored.
  void markRow(int32_t index, bool sort, bool purge, bool rangeCache);
  void markObjectRow(const Object& object, bool sort, bool purge);

  // Sorts rows, drops objects that left them, rebuilds range caches, recomputes last layer and length.
  void relayout();
  // The last row that holds an object placed on it (0 when none), whether laid out or not.
  int32_t getHighestObjectRow() const;

  // Files. The readers create an object on the scene and return it; on any failure the object is taken out
  // again and the error passes on.
  std::shared_ptr<Object> loadObjectIniFile(Scene& scene, const System::IniFile& store, const std::string& section,
                                            GroupIndexMap& groups);
  static void saveObjectIniFile(System::File& file, int32_t sceneId, const std::string& section,
                                const Object& object, GroupIndexMap& groups, const Object* focus);
  // An object from a section of a legacy exchange file: "layer", "start" and "end" counted from 1 (required),
  // "group", and the effects of "<section>.0", "<section>.1" ... On any failure the object is taken out again
  // and the error passes on; a layer or frame below 1 is refused before anything is made.
  std::shared_ptr<Object> loadObjectStoFile(Scene& scene, const System::IniFile& store, const std::string& section,
                                            GroupIndexMap& groups);
  // An object from an object alias ("Object" and "Object.m"), placed at layer and frame past occupied frames.
  std::shared_ptr<Object> loadObjectAliasFile(Scene& scene, const System::IniFile& store, int32_t layer,
                                              int32_t frame, int32_t defaultEnd);
  // An object whose chain comes from an effect alias, placed the same way with the default length.
  std::shared_ptr<Object> loadObjectAliasFileEffect(Scene& scene, const System::IniFile& store, int32_t layer,
                                                    int32_t frame, int32_t defaultEnd);

  int32_t lastLayer = 0;
  int32_t length = 0;
  std::vector<std::unique_ptr<SceneLayer>> layers;
};

}  // namespace Edit
