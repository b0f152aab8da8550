/*
 * Builds the edit menu, whose actions and enablers all act on the edit service's current scene.
 * Small helpers reach the service anew on each call and throw when it is missing, and they supply
 * the cursor, the targets and the any-target tests that the enablers share. The static focus-move
 * functions walk the scene's layers through each row's frame lookups and return an empty pointer
 * when there is nothing to focus. The menu items either call them or call EditCommand.
 */
#include "component/editor/menu/EditMenu.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "component/editor/FrameClipboard.h"
#include "edit/EditCommand.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/script/ScriptLoader.h"
#include "plugin/input/InputService.h"
#include "render/cache/CacheService.h"
#include "system/Exception.h"
#include "system/Service.h"
#include "window/menu/WindowMenu.h"

namespace Menu {
namespace {

using Edit::EditCommand;
using ObjectPtr = std::shared_ptr<Edit::Object>;

// Clipboard picture formats: opaque, and with its alpha.
constexpr int kOpaqueFormat = 88;
constexpr int kAlphaFormat = 87;

// Throws instead of returning null, so every helper below can dereference the service and the
// current scene without checks of its own.
Edit::EditService& edit() {
  Edit::EditService* service = System::Service<Edit::EditService>::get();
  if (!service) throw System::Exception::fromMessage("Menu::EditMenu", "edit service not found.");
  return *service;
}
Edit::Scene& scene() { return *edit().getCurrentScene(); }
int32_t cursor() { return scene().cursorFrame; }
// Returns a fresh copy of the target list at each call, so an enabler always sees the current
// selection.
std::vector<ObjectPtr> targets() { return scene().getTargetObjects(); }

// Takes a plain function pointer, so only captureless lambdas or functions fit. It returns false
// when there are no targets.
bool anyTarget(bool (*test)(const Edit::Object& object, int32_t frame)) {
  const int32_t frame = cursor();
  const std::vector<ObjectPtr> list = targets();
  return std::any_of(list.begin(), list.end(), [&](const ObjectPtr& object) { return test(*object, frame); });
}
bool hasTargets() { return !targets().empty(); }

// The cursor moved by a frame; a cursor at the largest frame stays there rather than wrapping around.
void stepCursor(int32_t step) {
  // The sum is formed in 64 bits, so INT32_MAX + 1 = 2147483648 is clamped back to INT32_MAX
  // instead of overflowing. Stepping below INT32_MIN is clamped the same way.
  edit().setCurrentFrame(static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(cursor()) + step, INT32_MIN, INT32_MAX)));
}

void focusAndMoveTo(const ObjectPtr& object) {
  // A null result from the focus search leaves both the focus and the cursor unchanged. Otherwise
  // the cursor jumps to the object's start.
  if (!object) return;
  edit().setFocusObject(object);
  edit().setCurrentFrame(object->start);
}

}  // namespace

void EditMenu::initialize() {
  {
    Window::BaseMenu move(menu, L"移動");
    insertItem(move, L"次のフレームに移動", [] { stepCursor(1); }, {.defaultCode = 0x27});
    insertItem(move, L"前のフレームに移動", [] { stepCursor(-1); }, {.defaultCode = 0x25});
    insertItem(move, L"次のセクションに移動", &EditCommand::moveCursorNextSection, {.defaultCode = 0x28});
    insertItem(move, L"前のセクションに移動", &EditCommand::moveCursorPrevSection, {.defaultCode = 0x26});
    insertItem(move, L"先頭のフレームに移動", [] { edit().setCurrentFrame(0); }, {.defaultCode = 0x24});
    insertItem(move, L"最後のフレームに移動", [] { edit().setCurrentFrame(scene().length); }, {.defaultCode = 0x23});
    insertItem(move, L"指定時間に移動", &EditCommand::moveCursorToTime);
  }
  menu.insertSeparator();
  insertItem(
      menu, L"オブジェクトを切り取り",
      [] {
        // Copies before deleting, so the clipboard holds exactly the objects the delete removes.
        // With no targets, nothing happens.
        if (!hasTargets()) return;
        EditCommand::copyObject();
        EditCommand::deleteObject();
      },
      {.defaultCode = 0x4058, .enabler = &hasTargets});
  insertItem(menu, L"オブジェクトをコピー", [] { EditCommand::copyObject(); },
             {.defaultCode = 0x4043, .enabler = &hasTargets});
  insertItem(menu, L"オブジェクトを貼り付け", [] { EditCommand::pasteObject(); },
             {.defaultCode = 0x4056, .enabler = [] { return !edit().clipboard.objects.empty(); }});
  insertItem(menu, L"オブジェクトを削除", &EditCommand::deleteObject, {.defaultCode = 0x2E, .enabler = &hasTargets});
  menu.insertSeparator();
  // Splits at the cursor frame. The item is enabled when at least one target can be split there.
  insertItem(menu, L"オブジェクトを分割", [] { EditCommand::splitObject(cursor()); },
             {.defaultCode = 0x53,
              .enabler = [] { return anyTarget([](const Edit::Object& o, int32_t f) { return o.canSplit(f); }); }});
  insertItem(menu, L"オブジェクトを複製", &EditCommand::duplicateObject, {.defaultCode = 0x4044, .enabler = &hasTargets});
  insertItem(menu, L"オブジェクトの長さを変更", &EditCommand::changeObjectLength, {.enabler = &hasTargets});
  menu.insertSeparator();
  insertItem(menu, L"クリップボードにイメージをコピー",
             [] { Component::copyFrameToClipboard(cursor(), kOpaqueFormat); });
  insertItem(menu, L"クリップボードにイメージをコピー(背景透過)",
             [] { Component::copyFrameToClipboard(cursor(), kAlphaFormat); });
  menu.insertSeparator();
  insertItem(menu, L"オブジェクトの中間点を追加", [] { EditCommand::createSection(cursor()); },
             {.defaultCode = 0x50, .enabler = [] {
                return anyTarget([](const Edit::Object& o, int32_t f) { return o.canCreateSection(f); });
              }});
  insertItem(menu, L"オブジェクトの中間点を削除", [] { EditCommand::deleteSection(cursor()); },
             {.enabler = [] { return anyTarget(&EditCommand::canDeleteSection); }});
  menu.insertSeparator();
  insertItem(menu, L"オブジェクトのグループ化", &EditCommand::setGroup,
             {.defaultCode = 0x4047, .enabler = [] { return scene().selection.objects.size() >= 2; }});
  insertItem(menu, L"オブジェクトのグループ解除", &EditCommand::clearGroup,
             {.defaultCode = 0x6047, .enabler = [] {
                const std::vector<ObjectPtr> list = targets();
                // The empty check is needed because all_of over an empty list is true, which would
                // enable ungrouping with nothing targeted.
                return !list.empty() &&
                       std::all_of(list.begin(), list.end(), [](const ObjectPtr& object) { return object->group != nullptr; });
              }});
  menu.insertSeparator();
  insertItem(menu, L"オブジェクトの表示・非表示", &toggleTargetsVisible, {.enabler = &hasTargets});
  menu.insertSeparator();
  insertItem(menu, L"現在のフレームのオブジェクトを選択",
             [] {
               // Changes only the focus and leaves the cursor, unlike the next and previous object
               // commands, which also move the cursor.
               if (ObjectPtr next = nextObjectAtCursor(scene())) edit().setFocusObject(next);
             },
             {.defaultCode = 0x09});
  insertItem(menu, L"次のオブジェクトを選択", [] { focusAndMoveTo(nextObjectOfLayer(scene())); }, {.defaultCode = 0xBE});
  insertItem(menu, L"前のオブジェクトを選択", [] { focusAndMoveTo(previousObjectOfLayer(scene())); },
             {.defaultCode = 0xBC});
  menu.insertSeparator();
  insertItem(menu, L"元に戻す", [] { edit().getUndoService().undo(); },
             {.defaultCode = 0x405A, .enabler = [] { return scene().undoHistory.canUndo(); }});
  insertItem(menu, L"やり直し", [] { edit().getUndoService().redo(); },
             {.defaultCode = 0x605A, .enabler = [] { return scene().undoHistory.canRedo(); }});
  menu.insertSeparator();
  insertItem(menu, L"キャッシュを破棄", &discardCaches, {.defaultCode = 0x74});
}

// Scans lastLayer + 1 rows starting one below the focused object's layer when that object covers
// the cursor, else from row 0, wrapping with modulo. Example: 3 layers with the focus on layer 1
// under the cursor visits rows 2, 0, 1, so the focused object comes back last when it is the only
// one there. A focus on the last layer gives first = count, and the modulo wraps that to 0.
std::shared_ptr<Edit::Object> EditMenu::nextObjectAtCursor(const Edit::Scene& scene) {
  const int32_t count = scene.lastLayer + 1;
  if (count <= 0) return {};
  const int32_t frame = scene.cursorFrame;
  const Edit::Object* focus = scene.focusObject.get();
  const int32_t first = focus && focus->layer >= 0 && focus->start <= frame && frame <= focus->end ? focus->layer + 1 : 0;
  for (int32_t i = 0; i < count; ++i) {
    const Edit::SceneLayer& row = scene.getSceneLayer((first + i) % count);
    const size_t index = row.findObjectByEndFrame(frame);
    // The row's end-frame lookup gives a candidate index. It counts only if that index lies inside
    // the row and the object there has already started at the cursor frame.
    if (index < row.objects.size() && row.objects[index]->start <= frame) return row.objects[index];
  }
  return {};
}

std::shared_ptr<Edit::Object> EditMenu::nextObjectOfLayer(const Edit::Scene& scene) {
  const Edit::Object* focus = scene.focusObject.get();
  // Nothing of the row ends after the largest frame.
  if (!focus || focus->end == INT32_MAX) return {};
  const Edit::SceneLayer& row = scene.getSceneLayer(focus->layer);
  // Searching from the frame after the focused object's end skips the object itself. The guard
  // above keeps end + 1 from overflowing.
  const size_t index = row.findObjectByEndFrame(focus->end + 1);
  return index < row.objects.size() ? row.objects[index] : nullptr;
}

std::shared_ptr<Edit::Object> EditMenu::previousObjectOfLayer(const Edit::Scene& scene) {
  const Edit::Object* focus = scene.focusObject.get();
  if (!focus) return {};
  const Edit::SceneLayer& row = scene.getSceneLayer(focus->layer);
  const size_t index = row.findObjectByStartFrame(focus->start - 1);
  // The object before the index found for start - 1 is taken. Index 0 means nothing precedes it,
  // and an index past the row's size is rejected.
  return index > 0 && index <= row.objects.size() ? row.objects[index - 1] : nullptr;
}

void EditMenu::toggleTargetsVisible() {
  const std::vector<ObjectPtr> list = targets();
  if (list.empty() || list.front()->effects.empty()) return;
  // The first target's first-effect disable flag becomes the enable value for all targets. A
  // hidden first target therefore shows them all, and a shown one hides them all. Nothing happens
  // when the first target has no effects.
  EditCommand::setEnableObject(list, list.front()->effects.front()->disable);
}

void EditMenu::discardCaches() {
  Edit::UpdateSection section = edit().beginUpdateSection();
  // The rebuild and notify flags are set on the section before the caches, file cache and scripts
  // are reset. Each service is skipped when it is absent.
  section.setRebuildFlags();
  section.notifyObject = true;
  if (Cache::CacheService* caches = Cache::CacheService::instance()) caches->discard();
  if (Plugin::InputService* input = Plugin::InputService::instance()) input->clearFileCache();
  if (Effect::EffectService* effects = Effect::EffectService::instance()) Effect::ScriptLoader::loadScripts(*effects);
}

}  // namespace Menu
