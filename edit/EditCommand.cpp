/*
 * Carries out the timeline's editing commands on the edit service's current scene: creating,
 * loading, deleting, pasting, duplicating, grouping and splitting objects, editing section points,
 * lengths and cursor jumps, and changing effect chains, flags and movements. Almost every changing
 * command opens an UpdateSection, sets the section's refresh flags, starts an undo record in that
 * section, and pushes an undo entry for each object or effect before changing it. Dialogs, key
 * state, pointer position and render view settings are reached only through EditHooks, and each
 * hook is checked for emptiness before it is called. Failed alias files and unsupported files are
 * reported by posting a translated error message.
 */
#include "edit/EditCommand.h"

#include <algorithm>
#include <climits>

#include "edit/EditHooks.h"
#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/GroupIndexMap.h"
#include "edit/Object.h"
#include "edit/ObjectClipboard.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/EffectItemLayerRange.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/EffectTranslate.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/TranslateService.h"

namespace Edit {
namespace {

using EffectPtr = std::shared_ptr<Effect::EffectBase>;

// Every command reaches the edit service through this function. When no service is registered it
// throws an Exception, so callers never receive a null reference.
EditService& service() {
  EditService* edit = System::Service<EditService>::get();
  if (edit == nullptr) throw System::Exception::fromMessage("Edit::EditCommand", "edit service not found.");
  return *edit;
}

// The undo service is owned by the edit service, so this throws in the same case.
Undo::UndoService& undo() { return service().getUndoService(); }

// Error texts are looked up in the message translation table before they are posted as an error
// event.
void postMessage(const wchar_t* text) {
  Event::EventService::postError(
      Translate::TranslateService::translate(Translate::TranslateService::Kind::Message, text));
}

// A new object ends 800000 / zoom frames after its start (80 frames at the default zoom).
int32_t defaultEnd(const Scene& scene, int32_t frame) {
  // The sum is computed in 64 bits and capped at INT32_MAX so a start frame near the top of the
  // range cannot wrap. A zoom of 0 or below is taken as 1. For example, zoom 20000 at frame 100
  // gives 100 + 40 = 140.
  const int64_t end = static_cast<int64_t>(frame) + 800000 / std::max(scene.zoom.value, 1);
  return static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
}

// The section flags of a change to an object's effect chain or section points.
void setChainFlags(UpdateSection& section, const std::shared_ptr<Object>& object) {
  // A chain or section change always sets the rebuild flags. For one object the section is scoped
  // to that object; for none, as in the multi-object commands, the whole object list is notified.
  section.setRebuildFlags();
  if (object) {
    section.setObject(object);
  } else {
    section.notifyObject = true;
  }
}

// Takes an object out of its scene: the row drops it at the relayout.
void removeFromScene(Scene& scene, Object& object) {
  // The row is marked while the object still carries its layer, and only then is the layer set to
  // -1.
  scene.markObjectRow(object, false, true);
  object.layer = -1;
}

// After a chain change: a scene change that became a range control (or back) changes its row's layer ranges.
void markControlChange(UpdateSection& section, const Object& object, uint8_t before) {
  // The control flag saved before the chain change is compared by value, so an unchanged flag
  // costs no relayout.
  if (object.controlObject == before) return;
  section.relayout = true;
  // Only the last flag is set, as setLayerRangeToSelection does after it changes a range.
  section.scene->markRow(object.layer, false, false, true);
}

// Linked items are edited together. A non-empty link group is returned whole; otherwise the set
// holds just this item.
std::vector<Effect::EffectItemNumber*> itemSet(Effect::EffectItemNumber& item) {
  if (item.linkGroup != nullptr && !item.linkGroup->empty()) return *item.linkGroup;
  return {&item};
}

// The section is opened only to notify the object list. The setting is passed to the render view
// hook as 1 or 0 under the key, and nothing is recorded for undo.
void setViewSetting(const char* place, const char* key, const char* logText, bool enable) {
  System::Log::info(place, logText, enable ? 1 : 0);
  UpdateSection section = service().beginUpdateSection();
  section.notifyObject = true;
  const EditHooks& hooks = EditHooks::get();
  // With no hook set, the command still logs and notifies but changes nothing.
  if (hooks.setRenderViewSetting) hooks.setRenderViewSetting(key, enable ? 1 : 0);
}

// A new object of the named effect at layer and frame, moved past occupied frames, with the default length; the
// initializer runs inside the section. When the initializer fails, the object is taken out again.
std::shared_ptr<Object> placeObject(UpdateSection& section, const std::wstring& effectName, int32_t layer,
                                    int32_t frame, const EditCommand::Initializer& initializer) {
  Scene& scene = *section.scene;
  // start and end are local copies that fitSpan adjusts; the caller's frame stays as it was
  // requested.
  int32_t start = frame;
  int32_t end = defaultEnd(scene, frame);
  scene.fitSpan(layer, start, end);
  std::shared_ptr<Object> object = scene.createObjectByName(effectName, layer, start, end);
  // Without an initializer the object is returned as created.
  if (!initializer) return object;
  try {
    initializer(object, section);
  } catch (...) {
    scene.removeObject(object);
    throw;
  }
  return object;
}

}  // namespace

// ---- objects

std::shared_ptr<Object> EditCommand::createObject(const std::wstring& effectName, int32_t layer, int32_t frame,
                                                  const Initializer& initializer) {
  System::Log::info("Edit::EditCommand::createObject", L"create object [%s] layer=%d frame=%d", effectName.c_str(),
                    layer, frame);
  EditService& edit = service();
  UpdateSection section = edit.beginUpdateSection();
  // The relayout and notify flags are set before the record begins, as in every command that
  // creates objects.
  section.relayout = true;
  section.notifyObject = true;
  undo().beginRecord(section);
  // The create entry is pushed only after placeObject returns, so a throwing initializer sends its
  // exception straight to the caller.
  std::shared_ptr<Object> object = placeObject(section, effectName, layer, frame, initializer);
  undo().pushObjectUndoCreate(object);
  // Focus moves to the new object, which is also returned. The section closes when the function
  // returns.
  edit.setFocusObject(object);
  return object;
}

std::shared_ptr<Object> EditCommand::loadObject(const std::wstring& path, int32_t layer, int32_t frame) {
  System::Log::info("Edit::EditCommand::loadObject", L"load object [%s] layer=%d frame=%d", path.c_str(), layer,
                    frame);
  EditService& edit = service();
  try {
    System::IniFile store;
    // The file is read before the section is opened, so a missing or bad file opens no section and
    // no undo record.
    store.loadFile(path);
    UpdateSection section = edit.beginUpdateSection();
    section.relayout = true;
    section.notifyObject = true;
    undo().beginRecord(section);
    Scene& scene = *section.scene;
    const int32_t end = defaultEnd(scene, frame);
    // An .effect extension selects the effect alias loader and every other extension selects the
    // object alias loader. Both loaders get the same start frame and the same default end.
    std::shared_ptr<Object> object =
        System::FileName::getExtension(path) == L"effect"
            ? scene.loadObjectAliasFileEffect(scene, store, layer, frame, end)
            : scene.loadObjectAliasFile(scene, store, layer, frame, end);
    undo().pushObjectUndoCreate(object);
    edit.setFocusObject(object);
    return object;
  } catch (const std::exception&) {
    postMessage(L"エイリアスの読み込みに失敗しました");
    return nullptr;
  }
}

EditCommand::Initializer EditCommand::fileInitializer(const std::wstring& path) {
  // The path is captured by value because the returned initializer outlives this call.
  return [path](const std::shared_ptr<Object>& object, UpdateSection& section) {
    // The object stands in its row before its source sees the file (it may fit the object to the media).
    section.scene->relayout();
    // Only an object whose first effect is a source receives the file.
    if (object->effects.empty() || object->effects.front()->kind != Effect::EffectBase::kSource) return;
    Effect::EffectEvent event;
    event.code = Effect::EffectEvent::kFileGiven;
    event.section = &section;
    event.object = object.get();
    event.effect = object->effects.front();
    // event.data points at the captured path, which lives as long as the initializer does.
    event.data = &path;
    object->effects.front()->itemEvent(event);
  };
}

int32_t EditCommand::createObjectsFromFiles(const std::vector<std::wstring>& paths, int32_t layer, int32_t frame) {
  static const char kPlace[] = "Edit::EditCommand::createObjectsFromFiles";
  System::Log::info(kPlace, "drop files num=%d layer=%d frame=%d", static_cast<int>(paths.size()), layer, frame);
  EditService& edit = service();
  const Effect::EffectService* registry = Effect::EffectService::instance();
  // failure holds a single message for unsupported files, and aliasFailed gathers every alias
  // failure. Each is posted at most once, at the end.
  const wchar_t* failure = nullptr;
  bool aliasFailed = false;
  // The files are opened and their sources found before the edit lock is taken, so a drop of many files does
  // not hold the render passes up while it reads them.
  struct Dropped {
    int32_t layer;
    const std::wstring* path;
    std::unique_ptr<System::IniFile> alias;  // an object alias, read
    const wchar_t* source = nullptr;         // else the source effect of a media file
  };
  std::vector<Dropped> dropped;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::wstring& path = paths[i];
    // Files take one layer each, counted up from the given layer: three files dropped at layer 5
    // go to layers 5, 6 and 7. The sum is done in 64 bits so a layer near INT32_MAX cannot wrap.
    const int64_t row = static_cast<int64_t>(layer) + static_cast<int64_t>(i);
    // Files that would fall past the last layer are dropped with a warning. The files before them
    // are still placed.
    if (row < 0 || row >= LayerObjectManager::kMaxLayerCount) {
      System::Log::warn(kPlace, "no layer left for %d dropped files", static_cast<int>(paths.size() - i));
      break;
    }
    // A folder, a device or a file deleted since the drag is no file that a reader serves.
    System::File probe;
    // An alias is recognised by the .object extension alone. Every other file needs an input
    // effect from the registry.
    const bool alias = System::FileName::getExtension(path) == L"object";
    const bool readable = probe.tryOpen(path, System::File::kRead);
    probe.close();
    // The source is looked up only for readable non-alias files when a registry exists; in every
    // other case it stays null.
    Dropped file{static_cast<int32_t>(row), &path, nullptr,
                 alias || !readable || registry == nullptr ? nullptr : registry->getInputEffectName(path)};
    // An unreadable file, or a media file that no effect reads, stops the scan. Later files are
    // not tried, but the files already accepted are still placed.
    if (!readable || (!alias && file.source == nullptr)) {
      System::Log::error(kPlace, L"unsupported file : %s", path.c_str());
      failure = L"このファイルには対応していません";
      break;
    }
    if (alias) {
      try {
        file.alias = std::make_unique<System::IniFile>();
        file.alias->loadFile(path);
      } catch (const std::exception& e) {
        System::Log::error(kPlace, "%s", e.what());
        aliasFailed = true;
        // A bad alias skips only that file, and the scan goes on.
        continue;
      }
    }
    dropped.push_back(std::move(file));
  }
  int32_t made = 0;
  // When no file was accepted, no section and no undo record are opened.
  if (!dropped.empty()) {
    UpdateSection section = edit.beginUpdateSection();
    section.relayout = true;
    section.notifyObject = true;
    undo().beginRecord(section);
    Scene& scene = *section.scene;
    std::shared_ptr<Object> last;
    for (const Dropped& file : dropped) {
      std::shared_ptr<Object> object;
      // A file that fails here leaves no object of its own behind.
      try {
        // Aliases are placed from the IniFile read during the scan. Media files go through
        // placeObject with fileInitializer, so their source receives the path.
        object = file.alias ? scene.loadObjectAliasFile(scene, *file.alias, file.layer, frame, defaultEnd(scene, frame))
                            : placeObject(section, file.source, file.layer, frame, fileInitializer(*file.path));
      } catch (const std::exception& e) {
        System::Log::error(kPlace, "%s", e.what());
        // An alias failure skips that file. A media failure stops the loop, and objects already
        // made keep their undo entries.
        if (file.alias) {
          aliasFailed = true;
          continue;
        }
        failure = L"このファイルには対応していません";
        break;
      }
      undo().pushObjectUndoCreate(object);
      last = object;
      ++made;
    }
    // Focus goes to the last object made, which is the one on the highest layer number.
    if (last) edit.setFocusObject(last);
  }
  // Both messages can be posted for one drop, the alias message first.
  if (aliasFailed) postMessage(L"エイリアスの読み込みに失敗しました");
  if (failure) postMessage(failure);
  return made;
}

bool EditCommand::createSceneFromFile(const std::wstring& path) {
  EditService& edit = service();
  Effect::EffectService* registry = Effect::EffectService::instance();
  // Without a registry, or when no input effect matches the file, the file is refused before any
  // scene is made.
  const wchar_t* effectName = registry != nullptr ? registry->getInputEffectName(path) : nullptr;
  if (effectName == nullptr) {
    postMessage(L"このファイルには対応していません");
    return false;
  }
  SceneSettings values;
  // The 32x32 size at rate 1 and scale 1 remains for files without video. The audio rate starts as
  // the current scene's rate.
  values.width = 32;
  values.height = 32;
  values.rate = 1;
  values.scale = 1;
  values.audioRate = edit.currentScene->audioRate;
  // An .svg file skips media probing and gets a 256x256 scene.
  if (System::FileName::getExtension(path) == L"svg") {
    values.width = 256;
    values.height = 256;
  } else {
    const EditHooks& hooks = EditHooks::get();
    const std::optional<MediaFormat> media = hooks.openMediaFormat ? hooks.openMediaFormat(path) : std::nullopt;
    // A missing hook or an unreadable format refuses the file.
    if (!media) {
      postMessage(L"このファイルには対応していません");
      return false;
    }
    if (media->video) {
      values.width = media->width;
      values.height = media->height;
      values.rate = media->rate;
      values.scale = media->scale;
    }
    if (media->audio) values.audioRate = media->audioRate;
  }
  // The scene is named after the file's title, taken from its expanded path.
  values.name = System::FileName::getTitle(System::FileName::getExpandedPath(path));
  if (!edit.createScene(values)) return false;
  // The object is placed at layer 0, frame 0 with fileInitializer, so the source receives the path
  // just as it does for a dropped file.
  createObject(effectName, 0, 0, fileInitializer(path));
  return true;
}

void EditCommand::deleteObject() {
  EditService& edit = service();
  // The targets are copied into a local list up front, and the loop runs over this copy while the
  // objects leave the scene.
  const ObjectList targets = edit.currentScene->getTargetObjects();
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::deleteObject", "delete object num=%d", static_cast<int>(targets.size()));
  UpdateSection section = edit.beginUpdateSection();
  section.relayout = true;
  section.notifyObject = true;
  undo().beginRecord(section);
  for (const std::shared_ptr<Object>& object : targets) {
    // The delete entry is pushed before the object leaves its row, while it still holds its layer.
    undo().pushObjectUndoDelete(object);
    removeFromScene(*section.scene, *object);
  }
  // A non-empty selection is cleared once the objects are gone.
  if (!section.scene->selection.empty()) edit.clearSelectObject(false);
}

void EditCommand::copyObject() {
  EditService& edit = service();
  const ObjectList targets = edit.currentScene->getTargetObjects();
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::copyObject", "copy object num=%d", static_cast<int>(targets.size()));
  // Copying opens no section and no undo record; it only replaces the clipboard's objects.
  edit.clipboard.setObjects(targets);
}

void EditCommand::pasteObject(int32_t layer, int32_t frame) {
  ObjectClipboard& clipboard = service().clipboard;
  if (clipboard.objects.empty()) return;
  System::Log::info("Edit::EditCommand::pasteObject", "paste object num=%d",
                    static_cast<int>(clipboard.objects.size()));
  // Placement is left to the clipboard at the given layer and frame. This method opens no section
  // of its own.
  clipboard.pasteAt(layer, frame);
}

void EditCommand::pasteObject() {
  EditService& edit = service();
  ObjectClipboard& clipboard = edit.clipboard;
  if (clipboard.objects.empty()) return;
  System::Log::info("Edit::EditCommand::pasteObject", "paste object num=%d",
                    static_cast<int>(clipboard.objects.size()));
  const Scene& scene = *edit.currentScene;
  const EditHooks& hooks = EditHooks::get();
  // A pointer inside the timeline area decides the paste layer and frame. Otherwise the cursor
  // frame is used.
  const std::optional<TimelinePointer> pointer = hooks.getTimelinePointer ? hooks.getTimelinePointer() : std::nullopt;
  if (pointer && pointer->x >= pointer->left && pointer->x < pointer->left + pointer->width &&
      pointer->y >= pointer->top && pointer->y < pointer->top + pointer->height) {
    // The layer is the number of rows below the top edge, using a row height of at least 1. For
    // example, top 100, y 250, layerHeight 30 and displayLayer 4 give 4 + 150 / 30 = 9.
    const int32_t layer = scene.displayLayer + (pointer->y - pointer->top) / std::max(pointer->layerHeight, 1);
    // The frame is the number of pixels right of the left edge times 10000 / zoom, computed in 64
    // bits. At zoom 10000 one pixel is one frame, so 40 px past the left edge with displayFrame
    // 200 gives 240.
    const int64_t frame =
        scene.displayFrame + static_cast<int64_t>(pointer->x - pointer->left) * 10000 / std::max(scene.zoom.value, 1);
    // The layer is kept at 0 or above, and the frame is clamped into 0..INT32_MAX.
    clipboard.pasteAt(std::max(layer, 0), static_cast<int32_t>(std::clamp<int64_t>(frame, 0, INT32_MAX)));
    return;
  }
  // Without a usable pointer, the clipboard's frame and layer range is computed first, because the
  // offsets below depend on it.
  clipboard.calcRange(clipboard.objects);
  const int32_t cursor = scene.cursorFrame;
  // The copies move to the cursor only when the cursor lies outside their span. With first 100 and
  // last 150, cursor 300 gives offset 200 and cursor 120 gives 0.
  const int32_t frameOffset =
      cursor < clipboard.firstFrame || cursor > clipboard.lastFrame ? cursor - clipboard.firstFrame : 0;
  // The layer offset starts at the copies' height in layers, largest minus smallest.
  int32_t layerOffset = clipboard.largestLayer - clipboard.smallestLayer;
  while (!clipboard.canPasteAt(frameOffset, layerOffset)) {
  }
  clipboard.pasteObjects(layerOffset, frameOffset);
}

void EditCommand::duplicateObject() {
  EditService& edit = service();
  const ObjectList targets = edit.currentScene->getTargetObjects();
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::duplicateObject", "duplicate object num=%d", static_cast<int>(targets.size()));
  // A clipboard of its own: what the user copied stays for the next paste.
  ObjectClipboard copies(edit);
  copies.setObjects(targets);
  // Duplicates keep their frames (frame offset 0), and their layer offset starts at the targets'
  // span: targets on layers 2 to 4 start at 2.
  copies.calcRange(copies.objects);
  int32_t layerOffset = copies.largestLayer - copies.smallestLayer;
  while (!copies.canPasteAt(0, layerOffset)) {
  }
  copies.pasteObjects(layerOffset, 0);
}

void EditCommand::setGroup() {
  EditService& edit = service();
  const ObjectList selected = edit.currentScene->selection.objects;
  // Fewer than two selected objects make no group.
  if (selected.size() < 2) return;
  System::Log::info("Edit::EditCommand::setGroup", "set group object num=%d", static_cast<int>(selected.size()));
  UpdateSection section = edit.beginUpdateSection();
  undo().beginRecord(section);
  // All selected objects join one new group. Each membership change is recorded for undo before it
  // is made.
  const std::shared_ptr<Group> group = Group::create();
  for (const std::shared_ptr<Object>& object : selected) {
    undo().pushObjectUndoGroup(object);
    object->joinGroup(group);
  }
}

void EditCommand::clearGroup() {
  EditService& edit = service();
  System::Log::info("Edit::EditCommand::clearGroup", "clear group object");
  // Unlike setGroup, this method logs and opens a section and an undo record even when there are
  // no targets.
  const ObjectList targets = edit.currentScene->getTargetObjects();
  UpdateSection section = edit.beginUpdateSection();
  undo().beginRecord(section);
  for (const std::shared_ptr<Object>& object : targets) {
    undo().pushObjectUndoGroup(object);
    object->leaveGroup();
  }
}

// ---- sections and timing

void EditCommand::splitObject(int32_t frame) {
  EditService& edit = service();
  const ObjectList targets = edit.currentScene->getTargetObjects();
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::splitObject", "split object num=%d frame=%d",
                    static_cast<int>(targets.size()), frame);
  UpdateSection section = edit.beginUpdateSection();
  section.relayout = true;
  section.notifyObject = true;
  undo().beginRecord(section);
  Scene& scene = *section.scene;
  // The left halves of the split members of one group form one new group, their right halves another.
  GroupIndexMap leftGroups;
  GroupIndexMap rightGroups;
  for (const std::shared_ptr<Object>& target : targets) {
    // Targets that cannot split at this frame are skipped without any undo entry.
    if (!target->canSplit(frame)) continue;
    // Both halves are made as zero-span objects on the target's row, before split fills them.
    std::shared_ptr<Object> left = scene.createObject(target->layer, 0, 0);
    std::shared_ptr<Object> right = scene.createObject(target->layer, 0, 0);
    bool split = false;
    try {
      split = target->split(frame, left, right, section.scene);
    } catch (...) {
      removeFromScene(scene, *left);
      removeFromScene(scene, *right);
      throw;
    }
    // A false result removes both halves and leaves the target in the scene.
    if (!split) {
      removeFromScene(scene, *left);
      removeFromScene(scene, *right);
      continue;
    }
    // Each half whose chain starts with a source gets a kSplit event, with the original target as
    // its data.
    for (const std::shared_ptr<Object>& half : {left, right}) {
      if (half->effects.empty() || half->effects.front()->kind != Effect::EffectBase::kSource) continue;
      Effect::EffectEvent event;
      event.code = Effect::EffectEvent::kSplit;
      event.section = &section;
      event.object = half.get();
      event.effect = half->effects.front();
      event.data = target.get();
      half->effects.front()->itemEvent(event);
    }
    undo().pushObjectUndoCreate(left);
    undo().pushObjectUndoCreate(right);
    if (target->group) {
      undo().pushObjectUndoGroup(left);
      // The target's group is looked up in each map, so all members of one group join the same
      // left group and the same right group.
      left->joinGroup(leftGroups.getGroup(leftGroups.getIndex(target->group)));
      undo().pushObjectUndoGroup(right);
      right->joinGroup(rightGroups.getGroup(rightGroups.getIndex(target->group)));
    }
    // The target's delete entry follows the halves' create and group entries, and the target
    // leaves the scene last.
    undo().pushObjectUndoDelete(target);
    removeFromScene(scene, *target);
    // If the target had focus, focus passes to its left half.
    if (scene.focusObject == target) edit.setFocusObject(left);
  }
}

void EditCommand::createSection(const std::shared_ptr<Object>& object, int32_t frame) {
  System::Log::info("Edit::EditCommand::createSection", "create section layer=%d frame=%d", object->layer, frame);
  UpdateSection section = service().beginUpdateSection();
  setChainFlags(section, object);
  undo().beginRecord(section);
  undo().pushObjectUndoSection(object);
  // The item values at the frame are read before the point is added and passed to addSection, so
  // the new point starts from the values there.
  const EffectManager::ValueMap values = EffectManager::getItemValuesAt(object, section.scene, frame, false);
  object->addSection(frame, &values);
}

void EditCommand::createSection(int32_t frame) {
  EditService& edit = service();
  const ObjectList targets = edit.currentScene->getTargetObjects();
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::createSection", "create section frame=%d num=%d", frame,
                    static_cast<int>(targets.size()));
  UpdateSection section = edit.beginUpdateSection();
  setChainFlags(section, nullptr);
  undo().beginRecord(section);
  for (const std::shared_ptr<Object>& object : targets) {
    // Objects that cannot take a point at this frame are skipped without an undo entry.
    if (!object->canCreateSection(frame)) continue;
    undo().pushObjectUndoSection(object);
    const EffectManager::ValueMap values = EffectManager::getItemValuesAt(object, section.scene, frame, false);
    object->addSection(frame, &values);
  }
}

void EditCommand::deleteSection(const std::shared_ptr<Object>& object, int32_t point) {
  System::Log::info("Edit::EditCommand::deleteSection", "delete section layer=%d frame=%d section=%d",
                    object->layer, object->start, point);
  UpdateSection section = service().beginUpdateSection();
  setChainFlags(section, object);
  undo().beginRecord(section);
  undo().pushObjectUndoSection(object);
  object->deleteSection(point);
}

void EditCommand::deleteSection(int32_t frame) {
  EditService& edit = service();
  const ObjectList targets = edit.currentScene->getTargetObjects();
  if (targets.empty()) return;
  System::Log::info("Edit::EditCommand::deleteSection", "delete section frame=%d num=%d", frame,
                    static_cast<int>(targets.size()));
  UpdateSection section = edit.beginUpdateSection();
  setChainFlags(section, nullptr);
  undo().beginRecord(section);
  for (const std::shared_ptr<Object>& object : targets) {
    // Only a point lying exactly on the frame is deleted, and point 0 (the start) is never
    // deleted. If the point found for frame 145 lies at 130, the frames differ and the object is
    // skipped.
    const int32_t point = object->getSectionIndex(frame);
    if (point < 1 || frame != object->getPoint(point)) continue;
    undo().pushObjectUndoSection(object);
    object->deleteSection(point);
  }
}

bool EditCommand::canDeleteSection(const Object& object, int32_t frame) {
  // The start is no point that can go (the command leaves it alone).
  const int32_t point = object.getSectionIndex(frame);
  // This is the same test as deleteSection(frame) with hasLongSection added; the command does not
  // check hasLongSection itself.
  return point >= 1 && frame == object.getPoint(point) && object.hasLongSection(frame);
}

void EditCommand::insertNullFrame(int32_t frame) {
  EditService& edit = service();
  const EditHooks& hooks = EditHooks::get();
  int32_t length = 0;
  // Nothing happens when there is no dialog hook, when the dialog is cancelled, or when the length
  // is 0 or less.
  if (!hooks.showFrameLengthDialog || !hooks.showFrameLengthDialog(L"空のフレームを挿入", length) || length <= 0) return;
  Scene& scene = *edit.currentScene;
  // Objects that would run past the last frame number cannot move: then nothing moves.
  for (int32_t r = 0; r <= scene.lastLayer && r < scene.getLayerCount(); ++r) {
    for (const std::shared_ptr<Object>& object : scene.layers[r]->objects) {
      // The sum is done in 64 bits: an object ending at INT32_MAX - 5 with a length of 10 would
      // wrap, so the whole insert is refused.
      if (object->start >= frame && static_cast<int64_t>(object->end) + length > INT32_MAX) {
        System::Log::warn("Edit::EditCommand::insertNullFrame", "insert null frame length=%d exceeds the frames",
                          length);
        return;
      }
    }
  }
  System::Log::info("Edit::EditCommand::insertNullFrame", "insert null frame length=%d", length);
  UpdateSection section = edit.beginUpdateSection();
  section.notifyObject = true;
  section.relayout = true;
  section.resetSettingSection = true;
  section.refreshTime = true;
  undo().beginRecord(section);
  for (int32_t r = 0; r <= scene.lastLayer && r < scene.getLayerCount(); ++r) {
    SceneLayer& row = *scene.layers[r];
    // Each row is scanned from findObjectByEndFrame(frame). Objects reached that start before the
    // frame stay where they are.
    for (size_t i = row.findObjectByEndFrame(frame); i < row.objects.size(); ++i) {
      const std::shared_ptr<Object>& object = row.objects[i];
      if (object->start < frame) continue;
      undo().pushObjectUndoUpdate(object);
      // Both ends shift by the same amount, so each moved object keeps its length. Its update
      // entry is pushed first and its row is marked afterwards.
      object->start += length;
      object->end += length;
      scene.markObjectRow(*object, true, false);
    }
  }
}

void EditCommand::changeObjectLength() {
  EditService& edit = service();
  const ObjectList targets = edit.currentScene->getTargetObjects();
  if (targets.empty()) return;
  const EditHooks& hooks = EditHooks::get();
  // The dialog starts at the first target's length, end - start + 1, computed in 64 bits and
  // capped. Start 10 and end 39 give 30.
  int32_t frames = static_cast<int32_t>(
      std::min<int64_t>(static_cast<int64_t>(targets.front()->end) - targets.front()->start + 1, INT32_MAX));
  if (!hooks.showFrameLengthDialog || !hooks.showFrameLengthDialog(L"オブジェクトの長さを変更", frames)) return;
  // Entries below 2 become 1, so 0 or a negative length gives a one-frame object; 5 stays 5.
  const int32_t length = frames < 2 ? 1 : frames;
  System::Log::info("Edit::EditCommand::changeObjectLength", "change object length num=%d length=%d",
                    static_cast<int>(targets.size()), length);
  UpdateSection section = edit.beginUpdateSection();
  section.notifyObject = true;
  section.relayout = true;
  section.resetSettingSection = true;
  section.refreshTime = true;
  undo().beginRecord(section);
  for (const std::shared_ptr<Object>& object : targets) {
    undo().pushObjectUndoUpdate(object);
    // Every target gets the same length, with its update entry pushed before the change.
    section.scene->scaleObjectLength(*object, length);
  }
}

void EditCommand::moveCursorToTime() {
  EditService& edit = service();
  const EditHooks& hooks = EditHooks::get();
  int32_t frames = edit.currentScene->cursorFrame;
  // The dialog starts at the current cursor frame. The cursor simply moves, with no section and no
  // undo record.
  if (!hooks.showFrameLengthDialog || !hooks.showFrameLengthDialog(L"指定時間に移動", frames)) return;
  edit.setCurrentFrame(frames);
}

void EditCommand::moveCursorNextSection() {
  EditService& edit = service();
  const std::shared_ptr<Object> object = edit.currentScene->focusObject;
  if (!object) return;
  const int32_t cursor = edit.currentScene->cursorFrame;
  int32_t target;
  // When the cursor is before the object, it jumps to the object's start.
  if (cursor < object->start) {
    target = object->start;
  } else {
    // k is the section holding the cursor, and sectionOffsets[k] is the following point's offset
    // from the start. With start 100, offsets {30, 60} and k = 0, the target is 130.
    const int32_t k = object->getSectionIndex(cursor);
    if (k < object->getOffsetCount()) {
      target = object->start + object->sectionOffsets[k];
    } else {
      // In the last section the cursor jumps to the end; when it is already at the end, nothing
      // happens.
      if (cursor == object->end) return;
      target = object->end;
    }
  }
  edit.setCurrentFrame(target);
}

void EditCommand::moveCursorPrevSection() {
  EditService& edit = service();
  const std::shared_ptr<Object> object = edit.currentScene->focusObject;
  if (!object) return;
  const int32_t cursor = edit.currentScene->cursorFrame;
  int32_t target;
  // When the cursor is past the object, it jumps back to the object's end.
  if (cursor > object->end) {
    target = object->end;
  } else {
    const int32_t k = object->getSectionIndex(cursor);
    const int32_t first = object->getPoint(k);
    // Inside a section the cursor goes to that section's first point. Exactly on a point, it goes
    // to the point before. At the start (k = 0) it stays where it is.
    if (first < cursor) {
      target = first;
    } else {
      target = k == 0 ? first : object->getPoint(k - 1);
      if (target == cursor) return;
    }
  }
  edit.setCurrentFrame(target);
}

// ---- effects, flags and views

void EditCommand::setEffect(const std::shared_ptr<Object>& object, const std::wstring& effectName,
                            const EffectPtr& anchorSlot, bool replace) {
  // Held here: the caller may pass a slot of the chain that is about to change.
  const EffectPtr anchor = anchorSlot;
  System::Log::info("Edit::EditCommand::setEffect", L"set effect [%s] layer=%d frame=%d", effectName.c_str(),
                    object->layer, object->start);
  UpdateSection section = service().beginUpdateSection();
  setChainFlags(section, object);
  undo().beginRecord(section);
  undo().pushObjectUndoEffect(object);
  // The control flag is saved before the chain changes, so markControlChange can compare against
  // it.
  const uint8_t control = object->controlObject;
  // The new effect is added relative to the anchor before the anchor is deleted. When replace is
  // set, the anchor is removed afterwards.
  object->addEffect(effectName, anchor.get());
  if (replace && anchor) object->deleteEffect(anchor.get());
  object->fitEffectChain();
  markControlChange(section, *object, control);
}

void EditCommand::loadEffect(const std::shared_ptr<Object>& object, const std::wstring& path,
                             const EffectPtr& anchorSlot, bool replace) {
  const EffectPtr anchor = anchorSlot;
  System::Log::info("Edit::EditCommand::loadEffect", L"load effect [%s] layer=%d frame=%d", path.c_str(),
                    object->layer, object->start);
  try {
    // The alias file is read before the section is opened, so a read failure opens nothing.
    System::IniFile store;
    store.loadFile(path);
    UpdateSection section = service().beginUpdateSection();
    setChainFlags(section, object);
    undo().beginRecord(section);
    undo().pushObjectUndoEffect(object);
    const uint8_t control = object->controlObject;
    try {
      object->loadEffectAliasFile(store, anchor.get());
      if (replace && anchor) object->deleteEffect(anchor.get());
      object->fitEffectChain();
    } catch (...) {
      markControlChange(section, *object, control);
      throw;
    }
    markControlChange(section, *object, control);
  } catch (const std::exception&) {
    postMessage(L"エイリアスの読み込みに失敗しました");
  }
}

namespace {

// The section of the enable and lock commands.
void setFlagSection(UpdateSection& section, const std::shared_ptr<Object>& object) {
  // Enable and lock changes refresh the setting and colour views but set no rebuild flags, unlike
  // setChainFlags.
  section.refreshSetting = true;
  section.refreshColor = true;
  if (object) {
    section.setObject(object);
  } else {
    section.notifyObject = true;
  }
}

}  // namespace

void EditCommand::removeEffect(const std::shared_ptr<Object>& object, const EffectPtr& effectSlot) {
  // The local copy keeps the effect alive through deleteEffect even when the slot passed in
  // belongs to the chain.
  const EffectPtr effect = effectSlot;
  System::Log::info("Edit::EditCommand::removeEffect", L"remove effect [%s] layer=%d frame=%d", effect->name,
                    object->layer, object->start);
  UpdateSection section = service().beginUpdateSection();
  setChainFlags(section, object);
  undo().beginRecord(section);
  undo().pushObjectUndoEffect(object);
  const uint8_t control = object->controlObject;
  object->deleteEffect(effect.get());
  markControlChange(section, *object, control);
}

void EditCommand::setEnableEffect(const std::shared_ptr<Object>& object, const EffectPtr& effectSlot, bool enable) {
  const EffectPtr effect = effectSlot;
  System::Log::info("Edit::EditCommand::setEnableEffect", L"set enable effect [%s] layer=%d frame=%d enable=%d",
                    effect->name, object->layer, object->start, enable ? 1 : 0);
  UpdateSection section = service().beginUpdateSection();
  setFlagSection(section, object);
  undo().beginRecord(section);
  undo().pushEffectUndoUpdate(effect);
  // disable holds the inverse of enable.
  effect->disable = !enable;
}

void EditCommand::setEnableObject(const ObjectList& objects, bool enable) {
  if (objects.empty()) return;
  System::Log::info("Edit::EditCommand::setEnableObject", "set enable effect num=%d enable=%d",
                    static_cast<int>(objects.size()), enable ? 1 : 0);
  UpdateSection section = service().beginUpdateSection();
  setFlagSection(section, nullptr);
  undo().beginRecord(section);
  for (const std::shared_ptr<Object>& object : objects) {
    // Objects with no effects are skipped and get no undo entry.
    if (object->effects.empty()) continue;
    // A filter object is on while any of its filters is: all of them switch. Other objects switch their first.
    const bool filters = object->effects.front()->kind == Effect::EffectBase::kFilter;
    const size_t count = filters ? object->effects.size() : 1;
    for (size_t i = 0; i < count; ++i) {
      undo().pushEffectUndoUpdate(object->effects[i]);
      object->effects[i]->disable = !enable;
    }
  }
}

void EditCommand::setLockEffect(const std::shared_ptr<Object>& object, const EffectPtr& effectSlot, bool lock) {
  const EffectPtr effect = effectSlot;
  System::Log::info("Edit::EditCommand::setLockEffect", L"set lock effect [%s] layer=%d frame=%d lock=%d",
                    effect->name, object->layer, object->start, lock ? 1 : 0);
  UpdateSection section = service().beginUpdateSection();
  setFlagSection(section, object);
  undo().beginRecord(section);
  undo().pushEffectUndoUpdate(effect);
  effect->lock = lock;
  // An input's output is shown in the same block and locks with it.
  if (effect->kind == Effect::EffectBase::kSource && object->effects.size() > 1) {
    undo().pushEffectUndoUpdate(object->effects[1]);
    object->effects[1]->lock = lock;
  }
}

void EditCommand::setLockObject(const ObjectList& objects, bool lock) {
  if (objects.empty()) return;
  System::Log::info("Edit::EditCommand::setLockObject", "set lock effect num=%d lock=%d",
                    static_cast<int>(objects.size()), lock ? 1 : 0);
  UpdateSection section = service().beginUpdateSection();
  setFlagSection(section, nullptr);
  undo().beginRecord(section);
  for (const std::shared_ptr<Object>& object : objects) {
    // Unlike setEnableObject, locking covers every effect of each object.
    for (const EffectPtr& effect : object->effects) {
      undo().pushEffectUndoUpdate(effect);
      effect->lock = lock;
    }
  }
}

namespace {

// The object alone, or every target object when Ctrl is held and the object is one of them.
EditCommand::ObjectList objectOrTargets(const std::shared_ptr<Object>& object) {
  const EditHooks& hooks = EditHooks::get();
  // Without the key hook, or when the object is not among the targets, only the object itself is
  // used.
  if (hooks.isCtrlDown && hooks.isCtrlDown()) {
    EditCommand::ObjectList targets = service().currentScene->getTargetObjects();
    if (std::find(targets.begin(), targets.end(), object) != targets.end()) return targets;
  }
  return {object};
}

}  // namespace

void EditCommand::setEnableTargetObject(const std::shared_ptr<Object>& object, bool enable) {
  setEnableObject(objectOrTargets(object), enable);
}

void EditCommand::setLockTargetObject(const std::shared_ptr<Object>& object, bool lock) {
  setLockObject(objectOrTargets(object), lock);
}

void EditCommand::setEnableCameraObject(const std::shared_ptr<Object>& object, bool enable) {
  System::Log::info("Edit::EditCommand::setEnableCameraObject", "set enable camera layer=%d frame=%d enable=%d",
                    object->layer, object->start, enable ? 1 : 0);
  UpdateSection section = service().beginUpdateSection();
  setChainFlags(section, object);
  undo().beginRecord(section);
  undo().pushObjectUndoFlag(object);
  // Camera and clipping exclude each other: turning camera on clears clipping, while turning it
  // off leaves clipping unchanged.
  object->camera = enable ? 1 : 0;
  if (enable) object->clipping = 0;
}

void EditCommand::setEnableClippingObject(const std::shared_ptr<Object>& object, bool enable) {
  System::Log::info("Edit::EditCommand::setEnableClippingObject", "set enable clipping layer=%d frame=%d enable=%d",
                    object->layer, object->start, enable ? 1 : 0);
  UpdateSection section = service().beginUpdateSection();
  setChainFlags(section, object);
  undo().beginRecord(section);
  undo().pushObjectUndoFlag(object);
  object->clipping = enable ? 1 : 0;
  // This mirrors setEnableCameraObject: turning clipping on clears camera.
  if (enable) object->camera = 0;
}

void EditCommand::setMovement(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item,
                              const std::wstring& movementName) {
  System::Log::info("Edit::EditCommand::setMovement", L"set move type [%s] layer=%d frame=%d", movementName.c_str(),
                    object->layer, object->start);
  Effect::EffectService* registry = object->effectService;
  const Effect::MovementBase* movement = registry->findMovement(movementName).movement.get();
  // Choosing the item's current movement changes nothing and opens no section.
  if (item.movement == movement) return;
  UpdateSection section = service().beginUpdateSection();
  setChainFlags(section, object);
  undo().beginRecord(section);
  undo().pushObjectUndoSection(object);
  // The value count is the number of inner points plus 2, so two inner offsets give four values.
  const int32_t points = object->getOffsetCount() + 2;
  const std::vector<Effect::EffectItemNumber*> items = itemSet(item);
  for (Effect::EffectItemNumber* each : items) {
    // resizeValues, not setMovement: a movement with a fixed value count keeps the last value.
    each->movement = movement;
    each->resizeValues(points);
  }
  // Movements are applied only after every linked item has its new movement and value count, using
  // the object's frame count.
  for (Effect::EffectItemNumber* each : items) each->applyMovement(object->frames());
  const EditHooks& hooks = EditHooks::get();
  // A time-control movement asks the hook to show its target for the clicked item.
  if (movement->timeControl && hooks.showTimeControlTarget) hooks.showTimeControlTarget(object, item);
}

void EditCommand::toggleMovementFlag(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item,
                                     uint32_t flag) {
  System::Log::info("Edit::EditCommand::toggleMovementFlag", "toggle move flag [%d] layer=%d frame=%d",
                    static_cast<int>(flag), object->layer, object->start);
  UpdateSection section = service().beginUpdateSection();
  setChainFlags(section, object);
  undo().beginRecord(section);
  undo().pushObjectUndoSection(object);
  const int32_t points = object->getOffsetCount() + 2;
  // on is the clicked item's state before the toggle. If the clicked item is on and a linked item
  // is off, only the clicked item flips, and both end off.
  const bool on = (item.flags & flag) != 0;
  // Every item of the set ends with the flag opposite to the item's former state.
  for (Effect::EffectItemNumber* each : itemSet(item)) {
    if (((each->flags & flag) != 0) != on) continue;
    each->flags ^= flag;
    each->resizeValues(points);
  }
}

void EditCommand::setMovementSettings(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item,
                                      const std::vector<double>& parameters) {
  System::Log::info("Edit::EditCommand::setMovementSettings", "set movement settings layer=%d frame=%d",
                    object->layer, object->start);
  UpdateSection section = service().beginUpdateSection();
  // Only the time refresh and the object are flagged; no rebuild flags are set.
  section.refreshTime = true;
  section.setObject(object);
  undo().beginRecord(section);
  undo().pushObjectUndoSection(object);
  for (Effect::EffectItemNumber* each : itemSet(item)) {
    // The address check skips assigning a vector to itself when the caller passes an item's own
    // params.
    if (&each->params != &parameters) each->params = parameters;
  }
}

void EditCommand::inputMovementSettings(const std::shared_ptr<Object>& object, Effect::EffectItemNumber& item) {
  std::vector<double> parameters = item.getMovementParams();
  if (parameters.empty()) return;
  const EditHooks& hooks = EditHooks::get();
  // The first parameter is clamped into the int32 range before the cast. Only that first value is
  // offered in the dialog.
  const double first = std::clamp(parameters.front(), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
  int32_t value = static_cast<int32_t>(first);
  if (!hooks.showNumberDialog ||
      !hooks.showNumberDialog(Effect::translateEffect(std::wstring(item.movement->name)), L"設定値", value, INT32_MIN,
                              INT32_MAX)) {
    return;
  }
  // The edited integer replaces the first parameter, and the rest pass through unchanged.
  parameters.front() = value;
  setMovementSettings(object, item, parameters);
}

void EditCommand::setLayerRangeToSelection() {
  EditService& edit = service();
  const SceneSelection& selection = edit.currentScene->selection;
  // The command needs a control object in the selection and at least two selected objects.
  if (!selection.hasControlObject || selection.objects.size() < 2) return;
  // largestLayer is the selection's highest layer number. Each control above it gets a range
  // reaching that layer: a control on layer 3 with lowest 7 gets 4.
  const int32_t lowest = selection.largestLayer;
  const ObjectList selected = selection.objects;
  UpdateSection section = edit.beginUpdateSection();
  section.relayout = true;
  section.notifyObject = true;
  section.refreshSetting = true;
  section.refreshColor = true;
  undo().beginRecord(section);
  for (const std::shared_ptr<Object>& object : selected) {
    // Objects on or past that layer, non-control objects and empty chains are skipped.
    if (!object->controlObject || object->layer >= lowest || object->effects.empty()) continue;
    undo().pushObjectUndoLayerRange(object);
    object->effects.front()->getLayerRange().value = lowest - object->layer;
    section.scene->markRow(object->layer, false, false, true);
  }
}

void EditCommand::setTempoGrid(int& shown) {
  // The caller's value toggles between 0 and 1, and any nonzero value counts as on. There is no
  // section and no undo record.
  shown = shown ? 0 : 1;
  System::Log::info("Edit::EditCommand::setTempoGrid", "set tempo grid enable=%d", shown);
}

void EditCommand::setCameraGrid(bool enable) {
  // The key is handed to the render view hook, and the log text takes the flag as 1 or 0.
  setViewSetting("Edit::EditCommand::setCameraGrid", "CameraGrid", "set camera grid enable=%d", enable);
}

void EditCommand::setCameraFreeView(bool enable) {
  setViewSetting("Edit::EditCommand::setCameraFreeView", "CameraFreeView", "set camera free view enable=%d", enable);
}

void EditCommand::setVisibleClippingObjectView(bool enable) {
  setViewSetting("Edit::EditCommand::setVisibleClippingObjectView", "VisibleClippingObject",
                 "set visible clipping object enable=%d", enable);
}

}  // namespace Edit
