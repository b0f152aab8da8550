/*
 * Keeps a scene's rows. Each row holds its layer settings, its objects and a cache of the frame
 * ranges of its control objects, and each object's layer field names its row, or -1 once it has
 * left. Edits only set flags on a row (sort, purge, range cache), and relayout does that work and
 * recomputes the scene length and the last used row, so lookups that depend on order or the cache
 * need a relayout first. Rows move by swapping neighbours, and each move renumbers the rows and
 * objects involved. Loaders make an object, then remove it again if any later step throws.
 */
#include "edit/LayerObjectManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "edit/Group.h"
#include "edit/GroupIndexMap.h"
#include "edit/IniWriter.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/exchange/ProjectConvert.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemLayerRange.h"
#include "effect/EffectService.h"
#include "system/Exception.h"

namespace Edit {

// Row 0 exists from the start, and clear restores the same single row.
LayerObjectManager::LayerObjectManager() { layers.push_back(std::make_unique<SceneLayer>(0)); }

LayerObjectManager::~LayerObjectManager() = default;

SceneLayer& LayerObjectManager::getSceneLayer(int32_t index) {
  // An index outside the rows yields the shared empty row instead of throwing, so callers need no
  // bounds check.
  if (index < 0 || index >= getLayerCount()) return SceneLayer::emptyRow();
  return *layers[index];
}

const SceneLayer& LayerObjectManager::getSceneLayer(int32_t index) const {
  if (index < 0 || index >= getLayerCount()) return SceneLayer::emptyRow();
  return *layers[index];
}

void LayerObjectManager::extendLayer(int32_t index) {
  // E.g. extendLayer(3) with one row adds rows 1, 2 and 3, each numbered by its position.
  if (!isValidLayer(index)) {
    throw System::Exception::fromFormat("Edit::LayerObjectManager::extendLayer", "invalid layer number.", L"%d",
                                        index);
  }
  while (getLayerCount() <= index) layers.push_back(std::make_unique<SceneLayer>(getLayerCount()));
}

bool LayerObjectManager::moveLayer(int32_t from, int32_t to) {
  const int32_t count = getLayerCount();
  // Equal or out-of-range indices return false and change nothing.
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return false;
  // After a swap, gives the row now at index its new number. Objects that left keep their -1.
  const auto place = [this](int32_t index) {
    SceneLayer& row = *layers[index];
    row.layer->index = index;
    for (const std::shared_ptr<Object>& object : row.objects) {
      // Objects that already left the row keep their -1.
      if (object->layer != -1) object->layer = index;
    }
  };
  const int32_t step = from < to ? 1 : -1;
  // Swapping neighbours carries the row at from to to and shifts each row in between one step
  // toward from; e.g. moving 1 to 3 over rows A B C D gives A C D B.
  for (int32_t i = from; i != to; i += step) {
    std::swap(layers[i], layers[i + step]);
    place(i);
    place(i + step);
  }
  return true;
}

std::shared_ptr<Layer> LayerObjectManager::insertLayer(int32_t at, std::shared_ptr<Layer> layer) {
  // The row that comes in is a blank one from the end of the rows (added when the last row is in use), so every
  // row from `at` on moves down by one and none loses its settings. deleteLayer puts its emptied row back at the
  // end, which makes the two exact opposites for undo.
  extendLayer(at);
  // When the last row holds anything, a blank row is added first, so the row moved in at `at` is
  // always blank.
  if (!layers.back()->isBlank()) extendLayer(getLayerCount());
  moveLayer(getLayerCount() - 1, at);
  SceneLayer& row = *layers[at];
  // With no layer given, the row's settings are cleared and its layer is returned.
  if (!layer) return row.clearSetting();
  // The blank row's own layer is detached before the given one, e.g. one that deleteLayer
  // returned, takes the row.
  row.layer->index = -1;
  row.layer = std::move(layer);
  row.layer->index = at;
  return row.layer;
}

std::shared_ptr<Layer> LayerObjectManager::deleteLayer(int32_t index) {
  // Out of range: returns the empty row's layer and changes nothing.
  if (index < 0 || index >= getLayerCount()) return SceneLayer::emptyRow().layer;
  SceneLayer& row = *layers[index];
  // The objects are detached, not destroyed, so anything still holding one sees layer -1.
  for (const std::shared_ptr<Object>& object : row.objects) object->layer = -1;
  row.objects.clear();
  // The row lost its objects, so its control ranges must be rebuilt at the next relayout.
  row.needsRangeCache = 1;
  // Every row below moves up by one, named empty rows included; the emptied row goes to the end.
  const int32_t last = getLayerCount() - 1;
  moveLayer(index, last);
  // The emptied row now sits last. Its layer, as clearSetting returns it, is what insertLayer can
  // take back.
  return layers[last]->clearSetting();
}

void LayerObjectManager::clear() {
  for (const std::unique_ptr<SceneLayer>& row : layers) {
    // Every object is detached before the rows go, so outside holders never keep a row number that
    // no longer exists.
    for (const std::shared_ptr<Object>& object : row->objects) object->layer = -1;
  }
  layers.clear();
  layers.push_back(std::make_unique<SceneLayer>(0));
  // Relayout sets length and lastLayer back to 0 for the single empty row.
  relayout();
}

void LayerObjectManager::forEachLayerRange(
    int32_t layer, int32_t first, int32_t last,
    const std::function<void(int32_t start, int32_t end, bool last)>& callback) const {
  // Only rows above layer can reach it. A cached range counts when it overlaps first..last and its
  // row plus range reaches layer, and last is true when it ends exactly there; e.g. a control
  // object on row 2 with range 3 gives last = true for layer 5 and false for layer 4.
  const int32_t rows = std::min(layer, getLayerCount());
  for (int32_t i = 0; i < rows; ++i) {
    const std::vector<LayerRange>& cache = layers[i]->rangeCache;
    // partition_point needs the cache ordered by end as well as by start, which the sorted row
    // gives when its objects do not overlap.
    auto entry = std::partition_point(cache.begin(), cache.end(),
                                      [first](const LayerRange& range) { return range.end < first; });
    for (; entry != cache.end() && entry->start <= last; ++entry) {
      // Summed in 64 bits so a very large range cannot overflow.
      const int64_t reach = static_cast<int64_t>(i) + entry->range;
      if (reach >= layer) callback(entry->start, entry->end, reach == layer);
    }
  }
}

std::shared_ptr<Object> LayerObjectManager::createObject(int32_t layer, int32_t start, int32_t end) {
  extendLayer(layer);
  SceneLayer& row = *layers[layer];
  // The new object is appended unsorted, so the row is flagged for sorting and a range rebuild at
  // the next relayout.
  row.needsSort = 1;
  row.needsRangeCache = 1;
  auto object = std::make_shared<Object>(start, end, layer);
  row.objects.push_back(object);
  return object;
}

std::shared_ptr<Object> LayerObjectManager::createObjectByName(const std::wstring& effectName, int32_t layer,
                                                               int32_t start, int32_t end) {
  extendLayer(layer);
  SceneLayer& row = *layers[layer];
  // The range cache is flagged only after setup, once it is known whether the object is a control
  // object.
  row.needsSort = 1;
  auto object = std::make_shared<Object>(start, end, layer);
  row.objects.push_back(object);
  try {
    Effect::EffectDefine& define = object->effectService->findEffect(effectName);
    Effect::EffectBase& effect = *object->setEffectByDefine(define);
    effect.setItemData(*define.getPrototype());
    // One value per section, and an object has one section more than it has offsets.
    EffectManager::setSectionNum(effect, object->getOffsetCount() + 1);
  } catch (...) {
    // Any throw from the lookup or the setup takes the object back out before rethrowing.
    removeObject(object);
    throw;
  }
  if (object->controlObject) row.needsRangeCache = 1;
  return object;
}

void LayerObjectManager::removeObject(const std::shared_ptr<Object>& object) {
  // An object that is already detached is only set to -1 again.
  if (object->layer >= 0 && object->layer < getLayerCount()) {
    std::vector<std::shared_ptr<Object>>& objects = layers[object->layer]->objects;
    objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
    // Only control objects appear in the range cache.
    if (object->controlObject) layers[object->layer]->needsRangeCache = 1;
  }
  object->layer = -1;
}

void LayerObjectManager::setObjectLayer(const std::shared_ptr<Object>& object, int32_t layer) {
  extendLayer(layer);
  // The old row keeps listing the object and is flagged for a purge. relayout then drops it there
  // because its layer no longer matches.
  if (object->layer != -1) markRow(object->layer, false, true, object->controlObject != 0);
  object->layer = layer;
  SceneLayer& row = *layers[layer];
  row.needsSort = 1;
  if (object->controlObject) row.needsRangeCache = 1;
  // An object that left this row in the same edit is still listed there until the relayout.
  if (std::find(row.objects.begin(), row.objects.end(), object) == row.objects.end()) row.objects.push_back(object);
}

namespace {

// The first object of the row after an object that ends at end: none after the last frame number.
const Object* nextObject(const SceneLayer& row, int32_t end) {
  // An end of INT32_MAX would overflow end + 1, and no object can follow it.
  if (end == INT32_MAX) return nullptr;
  const size_t next = row.findObjectByEndFrame(end + 1);
  return next < row.objects.size() ? row.objects[next].get() : nullptr;
}

}  // namespace

// Lengths come from dialogs (up to 2,000,000,000 frames) and media: the object stays within frame 0 .. INT32_MAX,
// as a moved object does, instead of wrapping past the last frame number.
void LayerObjectManager::setObjectLength(Object& object, int32_t length, bool keepEnd) {
  // Objects with section offsets are left unchanged.
  if (!object.sectionOffsets.empty()) return;
  // Length counts frames and end is inclusive: length 10 from start 100 gives end 109. Lengths of
  // 0 or less act as 1 frame.
  const int64_t wanted = std::max<int64_t>(static_cast<int64_t>(length) - 1, 0);
  const int64_t current = static_cast<int64_t>(object.end) - object.start;
  if (wanted == current) return;
  const SceneLayer& row = getSceneLayer(object.layer);
  if (wanted < current) {
    if (keepEnd) {
      // Shrinking stays within the object's own frames, so no neighbour needs checking.
      object.start = static_cast<int32_t>(object.end - wanted);
    } else {
      object.end = static_cast<int32_t>(object.start + wanted);
    }
  } else if (!keepEnd) {
    int64_t end = std::min<int64_t>(object.start + wanted, INT32_MAX);
    const Object* next = nextObject(row, object.end);
    // Growing stops one frame before the next object; e.g. 0..9 with length 50 and a neighbour at
    // 30 ends at 29.
    if (next != nullptr && end >= next->start) end = next->start - 1;
    // If the neighbour leaves no room, nothing changes and the row is not flagged.
    if (end == object.end) return;
    object.end = static_cast<int32_t>(end);
  } else {
    // Growing backward stops at frame 0 and one frame after the object before it. The object
    // itself is not counted as that neighbour.
    int64_t start = std::max<int64_t>(object.end - wanted, 0);
    const size_t after = row.findObjectByStartFrame(object.start - 1);
    if (after > 0 && after - 1 < row.objects.size()) {
      const Object& previous = *row.objects[after - 1];
      if (&previous != &object && start <= previous.end) start = previous.end + 1;
    }
    if (start == object.start) return;
    object.start = static_cast<int32_t>(start);
  }
  // Start or end moved, so the row needs a new sort, and a range rebuild when it is a control
  // object.
  markRow(object.layer, true, false, object.controlObject != 0);
}

// Slides the span past the objects it would start on, keeping its length, then cuts it one frame
// before the next object it meets; e.g. 10..19 over an object at 5..12 becomes 13..22, and with
// another object starting at 20 it is cut to 13..19.
void LayerObjectManager::fitSpan(int32_t layer, int32_t& start, int32_t& end) {
  extendLayer(layer);
  const SceneLayer& row = *layers[layer];
  int64_t a = start;
  int64_t b = end;
  for (size_t i = row.findObjectByEndFrame(start); i < row.objects.size(); ++i) {
    const Object& object = *row.objects[i];
    if (a < object.start) {
      if (b >= object.start) b = object.start - 1;
      break;
    }
    b += object.end - a + 1;
    a = object.end + 1;
  }
  // The sums are kept in 64 bits and clamped, so sliding near the last frame number cannot wrap.
  start = static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
  end = static_cast<int32_t>(std::clamp<int64_t>(b, INT32_MIN, INT32_MAX));
}

void LayerObjectManager::scaleObjectLength(Object& object, int32_t length) {
  const SceneLayer& row = getSceneLayer(object.layer);
  // As in setObjectLength, the end is capped at the last frame number and stops one frame before
  // the next object.
  int64_t end = std::min<int64_t>(static_cast<int64_t>(object.start) + length - 1, INT32_MAX);
  const Object* next = nextObject(row, object.end);
  if (next != nullptr && end >= next->start) end = next->start - 1;
  if (end == object.end) return;
  const int64_t span = end - object.start;
  // The ratio of new span to old span; the max with 1 avoids dividing by zero for a one-frame
  // object.
  const float ratio = static_cast<float>(span) / static_cast<float>(std::max(object.end - object.start, 1));
  // Single precision may round a product past the new span: an offset stays inside it.
  const double lastOffset = static_cast<double>(std::max<int64_t>(span - 1, 0));
  int32_t previous = 0;
  for (int32_t& offset : object.sectionOffsets) {
    const double scaled = std::min(std::trunc(static_cast<double>(static_cast<float>(offset) * ratio)), lastOffset);
    // Each offset stays at least one past the one before, so no section collapses; e.g. offsets 2,
    // 3 at ratio 0.4 scale to 0, 1 and become 1, 2.
    offset = std::max(previous + 1, static_cast<int32_t>(scaled));
    previous = offset;
  }
  // If the raised offsets pass the new end, the end moves out so one frame still follows the last
  // offset.
  const int64_t least = static_cast<int64_t>(object.start) + previous + 1;
  object.end = static_cast<int32_t>(std::min<int64_t>(std::max(least, end), INT32_MAX));
  markRow(object.layer, true, false, object.controlObject != 0);
}

// Only sets flags, which relayout acts on. An index outside the rows is ignored.
void LayerObjectManager::markRow(int32_t index, bool sort, bool purge, bool rangeCache) {
  if (index < 0 || index >= getLayerCount()) return;
  SceneLayer& row = *layers[index];
  if (sort) row.needsSort = 1;
  if (purge) row.needsPurge = 1;
  if (rangeCache) row.needsRangeCache = 1;
}

void LayerObjectManager::markObjectRow(const Object& object, bool sort, bool purge) {
  markRow(object.layer, sort, purge, object.controlObject != 0);
}

void LayerObjectManager::relayout() {
  lastLayer = 0;
  length = 0;
  for (int32_t r = 0; r < getLayerCount(); ++r) {
    SceneLayer& row = *layers[r];
    // A purge drops every object whose layer field no longer names this row, whether moved away or
    // detached.
    if (row.needsPurge) {
      row.objects.erase(std::remove_if(row.objects.begin(), row.objects.end(),
                                       [r](const std::shared_ptr<Object>& object) { return object->layer != r; }),
                        row.objects.end());
      row.needsPurge = 0;
    }
    if (row.needsSort) {
      std::sort(row.objects.begin(), row.objects.end(),
                [](const std::shared_ptr<Object>& a, const std::shared_ptr<Object>& b) { return a->start < b->start; });
      row.needsSort = 0;
    }
    // Runs after the sort, so the cache comes out in start order. Only control objects with
    // effects enter it, with the first effect's layer range, where 0 means all following layers.
    if (row.needsRangeCache) {
      row.rangeCache.clear();
      for (const std::shared_ptr<Object>& object : row.objects) {
        if (!object->controlObject || object->effects.empty()) continue;
        int32_t range = object->effects.front()->getLayerRange().value;
        if (range == 0) range = SceneLayer::kAllFollowingLayers;
        row.rangeCache.push_back({object->start, object->end, range});
      }
      row.needsRangeCache = 0;
    }
    // The scene length uses the last object of the sorted row. lastLayer ends as the highest row
    // that still lists objects.
    if (!row.objects.empty()) {
      length = std::max(length, row.objects.back()->end);
      lastLayer = r;
    }
  }
}

int32_t LayerObjectManager::getHighestObjectRow() const {
  // Objects still listed here but already moved elsewhere fail the layer check. Row 0 is not
  // searched and is the answer when no higher row has an object of its own.
  for (int32_t r = getLayerCount() - 1; r > 0; --r) {
    for (const std::shared_ptr<Object>& object : layers[r]->objects) {
      if (object->layer == r) return r;
    }
  }
  return 0;
}

namespace {

// A frame number of a list, as an int (a number that does not parse throws the ini store's error).
int32_t frameNumber(const System::IniFile::VALUE& value) { return value.toInt(); }

[[noreturn]] void invalidFrames(const char* place) {
  throw System::Exception::fromMessage(place, "invalid frame number list.");
}

void checkLayer(int32_t layer, const char* place) {
  if (!LayerObjectManager::isValidLayer(layer)) {
    throw System::Exception::fromFormat(place, "invalid layer number.", L"%d", layer);
  }
}

}  // namespace

std::shared_ptr<Object> LayerObjectManager::loadObjectIniFile(Scene& scene, const System::IniFile& store,
                                                              const std::string& section, GroupIndexMap& groups) {
  static const char kPlace[] = "Edit::LayerObjectManager::loadObjectIniFile";
  const System::IniFile::SectionRef keys = store.getSection(section);
  const int32_t layer = keys.getValue("layer").toInt();
  const std::vector<System::IniFile::VALUE> frames = keys.getValue("frame").split(",");
  // The frame list holds the start, any section points and the end; e.g. "0,30,59" is an object
  // 0..59 with a point at 30.
  if (frames.size() < 2) throw System::Exception::fromMessage(kPlace, "not enough frame number list.");
  const int32_t first = frameNumber(frames.front());
  const int32_t last = frameNumber(frames.back());
  // Frames start at 0; so every span and offset of the object fits an int.
  if (first < 0 || last < first) invalidFrames(kPlace);
  checkLayer(layer, kPlace);
  std::shared_ptr<Object> object = scene.createObject(layer, first, last);
  try {
    object->loadFlagIniFile(keys);
    // The inner numbers become section points, each checked by canCreateSection before it is
    // added.
    for (size_t i = 1; i + 1 < frames.size(); ++i) {
      const int32_t point = frameNumber(frames[i]);
      if (!object->canCreateSection(point)) invalidFrames(kPlace);
      object->addSection(point, nullptr);
    }
    const int32_t group = keys.findValue("group").toInt(0);
    // Group numbers are local to the file: sections with the same number join the one group the
    // map makes for it.
    if (group != 0) object->joinGroup(groups.getGroup(group));
    object->loadEffectIniFile(store, section);
  } catch (...) {
    // On failure the object leaves its row and its group, so the group keeps no pointer to the
    // discarded object.
    scene.removeObject(object);
    object->leaveGroup();
    throw;
  }
  return object;
}

std::shared_ptr<Object> LayerObjectManager::loadObjectStoFile(Scene& scene, const System::IniFile& store,
                                                              const std::string& section, GroupIndexMap& groups) {
  static const char kPlace[] = "Edit::LayerObjectManager::loadObjectStoFile";
  const System::IniFile::SectionRef keys = store.getSection(section);
  const int32_t layer = keys.getValue("layer").toInt();
  const int32_t start = keys.getValue("start").toInt();
  const int32_t end = keys.getValue("end").toInt();
  // The file counts from 1: a layer of 0 or less would be a negative row, a start of 0 or less a frame before
  // the scene begins.
  if (layer < 1 || layer > kMaxLayerCount) {
    throw System::Exception::fromFormat(kPlace, "invalid layer number.", L"%d", layer);
  }
  if (start < 1 || end < start) invalidFrames(kPlace);
  const int32_t group = keys.findValue("group").toInt(0);
  // Converts to counting from 0: layer 1, start 1, end 10 become row 0 and frames 0..9.
  std::shared_ptr<Object> object = scene.createObject(layer - 1, start - 1, end - 1);
  try {
    if (group != 0) object->joinGroup(groups.getGroup(group));
    ProjectConvert::loadEffectStoFile(*object, store, section);
  } catch (...) {
    scene.removeObject(object);
    object->leaveGroup();
    throw;
  }
  return object;
}

void LayerObjectManager::saveObjectIniFile(System::File& file, int32_t sceneId, const std::string& section,
                                           const Object& object, GroupIndexMap& groups, const Object* focus) {
  IniWriter::writeSection(file, section);
  IniWriter::writeInt(file, "layer", object.layer);
  if (sceneId != 0) IniWriter::writeInt(file, "scene", sceneId);
  // Only the object passed as focus gets the focus key.
  if (&object == focus) IniWriter::writeInt(file, "focus", 1);
  object.saveFrameIniFile(file);
  object.saveFlagIniFile(file);
  // The number comes from the shared map, so all members of a group write the same number.
  if (object.group) IniWriter::writeInt(file, "group", groups.getIndex(object.group));
  object.saveEffectIniFile(file, section);
}

std::shared_ptr<Object> LayerObjectManager::loadObjectAliasFile(Scene& scene, const System::IniFile& store,
                                                                int32_t layer, int32_t frame, int32_t defaultEnd) {
  static const char kPlace[] = "Edit::LayerObjectManager::loadObjectAliasFile";
  // The section may hold no key: the setting window's alias of an object whose flags are all at their defaults
  // writes none.
  if (!store.hasSection("Object")) throw System::Exception::fromMessage(kPlace, "no object section.");
  const System::IniFile::SectionRef keys = store.getSection("Object");
  checkLayer(layer, kPlace);
  // Only the differences to the first number of the list matter.
  const System::IniFile::VALUE& list = keys.findValue("frame");
  std::vector<System::IniFile::VALUE> frames;
  if (!list.text.empty()) frames = list.split(",");
  int32_t first = 0;
  // Without a frame list the object spans frame..defaultEnd. With one, it keeps the list's span,
  // at least 1; e.g. "100,130,160" at frame 10 gives 10..70 with a point at 40.
  int32_t start = frame;
  int32_t end = defaultEnd;
  if (frames.size() >= 2) {
    first = frameNumber(frames.front());
    const int64_t span = std::max<int64_t>(static_cast<int64_t>(frameNumber(frames.back())) - first, 1);
    // Placing the span at start must not pass the last frame number.
    if (static_cast<int64_t>(start) + span > INT32_MAX) invalidFrames(kPlace);
    end = static_cast<int32_t>(start + span);
  }
  // Moves the span off occupied frames. If the next object leaves no room, end falls below start
  // and the load throws.
  fitSpan(layer, start, end);
  if (end < start) invalidFrames(kPlace);
  std::shared_ptr<Object> object = scene.createObject(layer, start, end);
  try {
    object->loadFlagIniFile(keys);
    for (size_t i = 1; i + 1 < frames.size(); ++i) {
      // Each point is shifted by the same amount as the start, in 64 bits, and then range-checked.
      const int64_t point = static_cast<int64_t>(start) + frameNumber(frames[i]) - first;
      if (point < INT32_MIN || point > INT32_MAX || !object->canCreateSection(static_cast<int32_t>(point))) {
        invalidFrames(kPlace);
      }
      object->addSection(static_cast<int32_t>(point), nullptr);
    }
    object->loadEffectIniFile(store, "Object");
  } catch (...) {
    scene.removeObject(object);
    // Only the row is undone here, since this loader joins no group.
    throw;
  }
  return object;
}

std::shared_ptr<Object> LayerObjectManager::loadObjectAliasFileEffect(Scene& scene, const System::IniFile& store,
                                                                      int32_t layer, int32_t frame,
                                                                      int32_t defaultEnd) {
  static const char kPlace[] = "Edit::LayerObjectManager::loadObjectAliasFileEffect";
  checkLayer(layer, kPlace);
  int32_t start = frame;
  int32_t end = defaultEnd;
  fitSpan(layer, start, end);
  if (end < start) invalidFrames(kPlace);
  std::shared_ptr<Object> object = scene.createObject(layer, start, end);
  try {
    // The object starts empty, and its effects come only from the alias file.
    object->loadEffectAliasFile(store, nullptr);
  } catch (...) {
    scene.removeObject(object);
    throw;
  }
  return object;
}

}  // namespace Edit
