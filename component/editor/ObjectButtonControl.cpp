/*
 * Each row of the object list wires its lock and enable buttons to edit commands on the bound
 * object. setObject copies the first effect's states into those buttons. Left and right clicks
 * change the scene's focus and selection through the edit service. procPaint draws the background
 * the selection calls for, the icon, the trimmed name and a grouping strip under the row.
 */
#include "component/editor/ObjectButtonControl.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "component/editor/ObjectListComponent.h"
#include "edit/EditCommand.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "platform/qt/VirtualKey.h"
#include "system/Service.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/ControlText.h"
#include "window/control/ListItemControl.h"
#include "window/control/PaintScope.h"

namespace Component {
namespace {

constexpr int kCtrl = Platform::VirtualKey::Control;

int itemHeight() { return Window::StyleMetrics::listItemHeight; }

Edit::EditService& edit() { return *System::Service<Edit::EditService>::get(); }

// An exact, whole-string match of the effect's name.
bool named(const Effect::EffectBase& effect, const wchar_t* name) { return std::wcscmp(effect.name, name) == 0; }

}  // namespace

// The row is two pixels taller than an item, a strip procPaint fills with the grouping brush. With
// itemHeight 24, the button area's x is −42, the lock button is 18 pixels square at 0 and the
// enable button starts at 21.
ObjectButtonControl::ObjectButtonControl(Control::ListItemControl& list, const std::shared_ptr<Edit::Object>& bound)
    : ButtonControl(list.itemArea, 0, 0, 0, itemHeight() + 2),
      ListItemBase(list, *this),
      buttonArea(*this, -(2 * itemHeight() - 6), 3, 0, itemHeight() - 6),
      lockButton(buttonArea, 0, 0, itemHeight() - 6, itemHeight() - 6),
      enableButton(buttonArea, itemHeight() - 3, 0, itemHeight() - 6, 0) {
  // The layout itself takes no mouse input.
  mouseService.unregisterMouse(&buttonArea);
  contextMenuEnabled = true;
  lockButton.framed = false;
  lockButton.checkedBitmap = windowService.icons.get(Window::IconBitmapSet::LockClosed);
  lockButton.uncheckedBitmap = windowService.icons.get(Window::IconBitmapSet::LockOpen);
  lockButton.backgroundProvider = [this] { return getBackgroundBrush(); };
  lockButton.toolTip = L"プレビュー編集の操作をロック";
  lockButton.setOnCheck([this](Control::CheckButtonControl& button) {
    Edit::EditCommand::setLockTargetObject(object, button.checked);
  });
  enableButton.setOnCheck([this](Control::CheckButtonControl& button) {
    Edit::EditCommand::setEnableTargetObject(object, button.checked);
  });
  setObject(bound);
}

ObjectButtonControl::~ObjectButtonControl() = default;

// The row less the icon square (height) and the button area (2·height−6): a 200-pixel row with
// height 24 leaves 134.
int ObjectButtonControl::nameWidth(int rowWidth, int height) { return std::max(0, rowWidth - 3 * height + 6); }

Window::IconBitmapSet::Index ObjectButtonControl::iconOf(const Edit::Object& object) {
  using Icons = Window::IconBitmapSet;
  // An object with no effects gets the gear icon; otherwise the first effect's kind picks the
  // group, then clipping, its name and its medium decide, in that order.
  if (object.effects.empty()) return Icons::Gear;
  const Effect::EffectBase& first = *object.effects.front();
  switch (first.kind) {
    case 1:
      if (object.clipping) return Icons::ScissorsFramed;
      if (named(first, L"動画ファイル") || named(first, L"シーン")) return Icons::FilmStrip;
      if (named(first, L"テキスト")) return Icons::LetterT;
      if (first.media == 2) return Icons::Loudspeaker;
      return Icons::Landscape;
    case 4:
      if (named(first, L"カメラ制御")) return Icons::CameraWhite;
      if (named(first, L"グループ制御") || named(first, L"グループ制御(音声)")) return Icons::ChainLink;
      return Icons::Gear;
    case 3:
      return first.media == 1 ? Icons::Sparkles : Icons::Gear;
    default: return Icons::Gear;
  }
}

void ObjectButtonControl::setObject(const std::shared_ptr<Edit::Object>& bound) {
  // The icon is recomputed only when another object is bound, but the button states are refreshed
  // on every call; object is dereferenced, so bound must not be null.
  if (bound != object) {
    object = bound;
    icon = iconOf(*object);
  }
  // With no effects the buttons keep their earlier states.
  if (object->effects.empty()) return;
  const Effect::EffectBase& first = *object->effects.front();
  enableButton.checked = !first.disable;
  enableButton.toolTip = first.kind == 3 ? L"フィルタ効果の有効・無効" : L"オブジェクトの表示・非表示";
  lockButton.checked = first.lock;
  // The lock button is hidden for a first effect of medium 2.
  lockButton.visible = first.media != 2;
}

Platform::DrawBrush* ObjectButtonControl::getBackgroundBrush() {
  const Edit::Scene& scene = *edit().getCurrentScene();
  // With a selection, a row is highlighted when its object is selected; with none, when it is the
  // scene's focus object.
  if (!scene.selection.empty() ? object->selected != 0 : scene.focusObject == object)
    return brushes.buttonBodySelect.get();
  return hovered ? brushes.buttonBodyHover.get() : brushes.buttonBody.get();
}

void ObjectButtonControl::procLeftDown(int, int) {
  takePress();
  Edit::EditService& service = edit();
  bool added = false;
  // Without Ctrl, a click focuses and selects the object. With Ctrl and nothing selected yet, the
  // focus object is selected first so the click adds to it.
  if (!Platform::VirtualKey::isDown(kCtrl)) {
    service.setFocusObject(object);
    added = service.addSelectObject(object, true);
  } else {
    const Edit::Scene& scene = *service.getCurrentScene();
    if (scene.selection.empty() && scene.focusObject && service.addSelectObject(scene.focusObject, true))
      mouseService.setKeyTarget(this, kCtrl);
    added = service.addSelectObject(object, true);
  }
  // Whenever a selection was added, the row becomes the Ctrl key's target with the mouse service.
  if (added) mouseService.setKeyTarget(this, kCtrl);
  procPaint();
}

void ObjectButtonControl::procKeyRelease() { edit().clickClearSelectObject(this); }

void ObjectButtonControl::procCaptureRelease() {
  edit().clickClearSelectObject(this);
  procPaint();
}

void ObjectButtonControl::procContextMenu(int x, int y) {
  Edit::EditService& service = edit();
  // A right click adds the row's object to the selection unless Ctrl is held while something is
  // already selected.
  if (!Platform::VirtualKey::isDown(kCtrl) || service.getCurrentScene()->selection.empty()) {
    if (service.addSelectObject(object, true)) mouseService.setKeyTarget(this, kCtrl);
  }
  // Translates the point from the row into the list window's coordinates before opening that
  // window's menu.
  if (auto* window = System::Service<ObjectListComponent>::get())
    window->procContextMenu(x + fullRect.left - window->pixelRect.left, y + fullRect.top - window->pixelRect.top);
}

void ObjectButtonControl::procMouseHover() {
  if (object->effects.empty()) return;
  showToolTipBelowCursor(edit().getLayerName(object->layer) + L" : " + object->effects.front()->getDisplayName());
}

void ObjectButtonControl::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  const int h = itemHeight(), w = fullRect.width;
  fillRectangle(0, 0, w, h, getBackgroundBrush());
  drawBitmap(windowService.icons.get(icon), 3, 3, h - 3, h - 3, 1.0f);
  if (!object->effects.empty()) {
    Platform::TextFormat& format = *fontResource->control.get();
    Control::ControlText name(format, object->effects.front()->getDisplayName());
    name.setTrimming(nameWidth(w, h), fontResource->control.getTrimmingSign());
    // The name starts after the icon square, centred vertically and trimmed to nameWidth.
    name.draw(*this, h, (h - name.height) / 2, enabled ? brushes.text.get() : brushes.textDisable.get());
  }
  fillRectangle(0, h, w, fullRect.height, brushes.grouping.get());
  lockButton.procPaint();
  enableButton.procPaint();
}

}  // namespace Component
