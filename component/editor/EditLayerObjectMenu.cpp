/*
 * Builds the layer area's right-click menu and handles files dragged onto it. The menu and the
 * drop handlers all turn the pointer's x into a target frame with targetFrame and draw a frame
 * marker there through the control. The marker's saved pixels are put back when the menu closes,
 * the drag leaves or the files drop. With nothing selected the menu offers only adding, pasting
 * and inserting frames; otherwise it offers the selection commands, whose lambdas capture layer,
 * frame, split point and the hit object by value because they run after the menu has closed.
 */
#include "component/editor/EditLayerObjectMenu.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "component/editor/EditComponent.h"
#include "component/editor/EditLayerObjectControl.h"
#include "component/editor/menu/ListPopupMenu.h"
#include "component/setting/EffectAlias.h"
#include "edit/EditCommand.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/VirtualKey.h"
#include "system/FileName.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

// The control's own row height replaces the owner's, so layerAt(y) matches the rows this control
// draws.
TimelineView viewOf(const EditLayerObjectControl& control) {
  TimelineView view = control.owner.view();
  view.layerHeight = control.layerHeight;
  return view;
}

// An item with its command, greyed when it cannot run.
void insert(Window::BaseMenu& menu, const wchar_t* caption, std::function<void()> command, bool enabled = true) {
  menu.enableItem(menu.insertItem(caption, std::move(command)), enabled);
}

void shortMenu(Window::PopupMenu& menu, const Edit::EditService& edit, int32_t layer, int32_t frame) {
  {
    Window::BaseMenu objects(menu, L"オブジェクトを追加");
    Menu::insertObjectMenu(objects, layer, frame, Menu::kObjectSelector);
    Window::BaseMenu filters(menu, L"フィルタ効果を追加");
    Menu::insertObjectMenu(filters, layer, frame, Menu::kFilterSelector);
  }
  menu.insertSeparator();
  // Paste is greyed while the clipboard holds no objects.
  insert(menu, L"貼り付け", [layer, frame] { Edit::EditCommand::pasteObject(layer, frame); },
         !edit.clipboard.objects.empty());
  insert(menu, L"空のフレームを挿入", [frame] { Edit::EditCommand::insertNullFrame(frame); });
  menu.insertSeparator();
}

void selectionMenu(Window::PopupMenu& menu, Edit::EditService& edit, const Edit::Scene& scene, int32_t layer,
                   int32_t frame, int32_t split, const std::shared_ptr<Edit::Object>& object, int32_t boundary) {
  // Cut copies before deleting so the clipboard holds the objects before they leave the scene.
  insert(menu, L"切り取り", [] {
    Edit::EditCommand::copyObject();
    Edit::EditCommand::deleteObject();
  });
  insert(menu, L"コピー", [] { Edit::EditCommand::copyObject(); });
  insert(menu, L"貼り付け", [layer, frame] { Edit::EditCommand::pasteObject(layer, frame); },
         !edit.clipboard.objects.empty());
  insert(menu, L"削除", [] { Edit::EditCommand::deleteObject(); });
  menu.insertSeparator();
  // Enabled when at least one selected object can be split at the split frame.
  insert(menu, L"分割", [split] { Edit::EditCommand::splitObject(split); },
         scene.anyOfSelectObject([split](const Edit::Object& o) { return o.canSplit(split); }));
  insert(menu, L"長さを変更", [] { Edit::EditCommand::changeObjectLength(); });
  const auto& selected = scene.selection.objects;
  // Adjusting the layer range needs at least one selected object with a nonzero controlObject and
  // at least two objects selected.
  const bool anyControl = std::any_of(selected.begin(), selected.end(), [](const auto& o) { return o->controlObject != 0; });
  insert(menu, L"対象レイヤー範囲を調整", [] { Edit::EditCommand::setLayerRangeToSelection(); },
         anyControl && selected.size() >= 2);
  menu.insertSeparator();
  insert(menu, L"中間点を追加", [object, split] { Edit::EditCommand::createSection(object, split); },
         object && object->hasLongSection(split));
  // Only a boundary from 1 to the object's offset count enables deletion; the default -1, used
  // when nothing was hit, disables it.
  insert(menu, L"中間点を削除", [object, boundary] { Edit::EditCommand::deleteSection(object, boundary); },
         object && boundary > 0 && boundary <= object->getOffsetCount());
  menu.insertSeparator();
  insert(menu, L"エイリアスを作成", [object] { EffectAlias::createObjectAlias(*object, true); }, object != nullptr);
  menu.insertSeparator();
  // An empty text with no command is the group menu's way of asking for a separator.
  edit.addGroupMenuItem([&menu](const std::wstring& text, std::function<void()> command, bool enabled) {
    if (text.empty() && !command) {
      menu.insertSeparator();
    } else {
      insert(menu, text.c_str(), std::move(command), enabled);
    }
  });
  menu.insertSeparator();
}

// The first file decides whether a drag is offered.
bool offered(const std::wstring& path) {
  // Files with the "object" extension are always offered; any other file only when the effect
  // registry exists and accepts it.
  if (System::FileName::getExtension(path) == L"object") return true;
  const Effect::EffectService* registry = Effect::EffectService::instance();
  return registry && registry->isDroppableFile(path);
}

}  // namespace

int32_t EditLayerObjectMenu::targetFrame(const Edit::Scene& scene, const TimelineView& view, const TempoGrid& grid,
                                         int x) {
  // Snapping: offset starts at the radius and is applied only if findSnapTarget left it strictly
  // smaller in magnitude. With frame 100 and radius 5, an offset of -2 gives 98, while an
  // untouched offset of 5 leaves 100. A negative result is clamped to 0.
  int64_t frame = view.frameAt(x);
  const int64_t radius = snapRadius(view.zoom);
  int64_t offset = radius;
  findSnapTarget(scene, frame, offset, grid, scene.cursorFrame);
  if (std::llabs(offset) < radius) frame += offset;
  return static_cast<int32_t>(std::clamp<int64_t>(frame, 0, INT32_MAX));
}

void EditLayerObjectMenu::showContextMenu(EditLayerObjectControl& control, int x, int y) {
  EditComponent& owner = control.owner;
  Edit::EditService& edit = control.editService();
  const Edit::Scene& scene = owner.scene();
  const TimelineView view = viewOf(control);
  const int32_t layer = view.layerAt(y);
  // The object under the pointer and its boundary are taken now: the commands act on them later.
  std::shared_ptr<Edit::Object> object;
  int32_t boundary = -1;
  // Holding Control skips the hit test, so no object is click-selected and the section and alias
  // items stay disabled.
  if (!Platform::VirtualKey::isDown(Platform::VirtualKey::Control)) {
    object = hitTestObject(scene, view, x, y);
    if (object) {
      // The hit object is selected before the menu form is chosen, so right-clicking an unselected
      // object still yields the selection menu.
      edit.clickSelectObject(&control, object, edit.clickLayerObjectSelectGroup != 0);
      boundary = findSectionBoundary(*object, view, x);
    }
  }
  const int32_t frame = targetFrame(scene, view, owner.tempoGrid(), x);
  // The marker's saved pixels are restored by the close callback passed to show below.
  owner.inDrawLevel([&] { control.drawFrameMarker(frame); });
  // The split point follows the playback cursor when the setting asks for it, else the pointer's
  // target frame.
  const int32_t split = edit.addSectionSplitByCursorFrame ? scene.cursorFrame : frame;

  Window::PopupMenu menu;
  if (scene.selection.objects.empty()) {
    shortMenu(menu, edit, layer, frame);
  } else {
    selectionMenu(menu, edit, scene, layer, frame, split, object, boundary);
  }
  owner.appendWindowMenu(menu);
  menu.show([&] { owner.inDrawLevel([&] { control.restoreSavedImage(); }); });
}

bool EditLayerObjectMenu::dragOver(EditLayerObjectControl& control, int x, int y, const Window::DropData& drop) {
  if (drop.files.empty() || !offered(drop.files.front())) return false;
  EditComponent& owner = control.owner;
  const int32_t frame = targetFrame(owner.scene(), viewOf(control), owner.tempoGrid(), x);
  owner.inDrawLevel([&] { control.drawFrameMarker(frame); });
  // Control coordinates are shifted by the visible rectangle, then made screen coordinates when a
  // window exists; the tip sits one cursor height lower.
  int sx = x + control.visibleRect.left, sy = y + control.visibleRect.top;
  if (const Platform::NativeWindow* window = control.windowService.window()) window->clientToScreen(sx, sy);
  Window::ToolTips::show(sx, sy + Platform::NativeWindow::cursorHeight(), L"レイヤーに追加", 0);
  return true;
}

bool EditLayerObjectMenu::drop(EditLayerObjectControl& control, int x, int y, const Window::DropData& drop) {
  // The marker and tooltip are cleared first, whatever the drop's outcome.
  dragLeave(control);
  Window::ToolTips::hide();
  if (drop.files.empty()) return false;
  EditComponent& owner = control.owner;
  const TimelineView view = viewOf(control);
  const int32_t frame = targetFrame(owner.scene(), view, owner.tempoGrid(), x);
  const size_t made = static_cast<size_t>(Edit::EditCommand::createObjectsFromFiles(drop.files, view.layerAt(y), frame));
  // True only when every dropped file produced an object.
  return made == drop.files.size();
}

void EditLayerObjectMenu::dragLeave(EditLayerObjectControl& control) {
  // Puts back the pixels saved under the frame marker, inside a draw level.
  control.owner.inDrawLevel([&] { control.restoreSavedImage(); });
}

}  // namespace Component
