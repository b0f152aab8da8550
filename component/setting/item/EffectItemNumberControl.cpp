/*
 * A number item's row: a label with an optional clock or gear icon, and one or two sliders over
 * the item's points. pointIndex, taken from the window's shown point, picks the point the first
 * slider edits; in two-slider mode the second slider edits the next point. A slider drag is a
 * continuous edit. Its undo covers this effect and the same effects of other selected objects, and
 * each change writes to this item and to matching items in those effects. The label opens a menu
 * of movements and flags; the icon opens time control or the movement's settings.
 */
#include "component/setting/item/EffectItemNumberControl.h"

#include <algorithm>
#include <cmath>

#include "component/editor/menu/ListPopupMenu.h"
#include "component/setting/SectionState.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingWindowHooks.h"
#include "edit/EditCommand.h"
#include "edit/Object.h"
#include "effect/EffectTranslate.h"
#include "effect/MovementBase.h"
#include "window/IconBitmapSet.h"
#include "window/StyleMetrics.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/NumberText.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

using Effect::EffectItemNumber;
using Effect::MovementBase;

// Writes all four layout spec fields of a control in one call.
void place(Window::WindowControl& control, int x, int y, int w, int h) {
  control.specX = x;
  control.specY = y;
  control.specW = w;
  control.specH = h;
}

}  // namespace

EffectItemNumberControl::EffectItemNumberControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                                 Effect::EffectItem& item)
    : EffectItemControl(area, std::move(effect), item, Window::StyleMetrics::settingItemRowHeight),
      valueCount(static_cast<int32_t>(this->item->values.size())) {
  label = std::make_unique<Control::TextIconButtonControl>(*layoutControl, headerWidth, itemLabel(*this->item));
  valueArea = std::make_unique<Control::LayoutControl>(*layoutControl, headerWidth + marginWidth, 0, 0, 0);
  mouseService.unregisterMouse(valueArea.get());
  firstSlider = std::make_unique<Control::SliderInputControl>(*valueArea, 0, 0, 0);
  secondSlider = std::make_unique<Control::SliderInputControl>(*valueArea, 0, 0, 0);

  const MovementBase* movement = this->item->movement;
  // The tooltip is the translated movement name, followed by the first movement parameter when
  // there is one.
  label->toolTip = Effect::translateEffect(movement->name) + parameterText();
  Window::IconBitmapSet& icons = windowService.icons;
  // Time control wins over the gear; a movement with neither gets no icon.
  if (movement->timeControl) {
    label->iconBitmap = icons.get(Window::IconBitmapSet::Clock);
    label->iconToolTip = L"時間制御を編集";
  } else if (!movement->defaultParams.empty()) {
    label->iconBitmap = icons.get(Window::IconBitmapSet::Gear);
    label->iconToolTip = L"設定値を変更";
  }
  label->onClick = [this](Control::ButtonControl&) { showMenu(); };
  label->onIconClick = [this](Control::TextIconButtonControl&) { openLabelIcon(); };

  // The sliders work in shown units, the item's values divided by its scale; for example, with
  // scale 100 a range of 0 to 1000 shows as 0 to 10 with a step of 0.01.
  const double scale = static_cast<double>(this->item->scale);
  for (Control::SliderInputControl* slider : {firstSlider.get(), secondSlider.get()}) {
    configureSlider(*slider, true);
    if (this->item->displayText != nullptr) slider->placeholderText = this->item->displayText;
    slider->setRange(this->item->defaultValue / scale, this->item->minimum / scale, this->item->maximum / scale,
                     1.0 / scale);
    slider->onChangeBegin = [this](Control::SliderInputControl&) {
      beginContinuousEdit([this](Undo::UndoService& undo) { pushUndo(undo); });
    };
    slider->onChangeEnd = [this](Control::SliderInputControl&) { endContinuousEdit(); };
  }
  const auto valueOf = [](const Control::SliderInputControl& slider) {
    return static_cast<double>(slider.value) / slider.scale;
  };
  firstSlider->onChange = [this, valueOf](Control::SliderInputControl& slider) {
    // The point is clamped into 0 to valueCount - 1 (0 when there are no values), so the slider
    // never addresses a missing point.
    setValue(std::clamp(pointIndex, 0, std::max(0, valueCount - 1)), valueOf(slider));
  };
  // The second slider edits the point after the first slider's.
  secondSlider->onChange = [this, valueOf](Control::SliderInputControl& slider) {
    setValue(std::clamp(pointIndex + 1, 0, std::max(0, valueCount - 1)), valueOf(slider));
  };
  // pointIndex must be set before updateValue reads it.
  pointIndex = getPointIndex();
  updateValue();
}

// Empty for a movement without default parameters or an item with none; otherwise " : " followed
// by the first parameter in short form.
std::wstring EffectItemNumberControl::parameterText() const {
  const EffectItemNumber& number = *item;
  if (number.movement->defaultParams.empty()) return {};
  const std::vector<double>& params = number.getMovementParams();
  if (params.empty()) return {};
  return L" : " + Control::NumberText::shortText(params.front());
}

// Two sliders when the window shows section ends and there are at least two points, or shows two
// points only and there are exactly two.
bool EffectItemNumberControl::isTwoSliderMode() const {
  const int32_t mode = settingWindow.sectionViewMode;
  return (mode == SectionState::kSectionEnds && valueCount >= 2) ||
         (mode == SectionState::kTwoPointsOnly && valueCount == 2);
}

int32_t EffectItemNumberControl::getPointIndex() const {
  // In two-slider mode the last start index is count - 2, so the second slider still has a point.
  // For example, with 5 points a shown point of 7 becomes 3 in two-slider mode and 4 otherwise.
  // max keeps it at 0 or above for zero or one points.
  const int32_t last = std::max(0, isTwoSliderMode() ? valueCount - 2 : valueCount - 1);
  return std::min(last, settingWindow.shownPoint);
}

void EffectItemNumberControl::procMove() {
  if (isTwoSliderMode()) {
    const int32_t w = fullRect.width;
    // Each slider gets half the width left after the header and three margins, less one, and at
    // least 1; for example, width 400, header 100 and margin 8 give (400 - 24 - 100) / 2 - 1 =
    // 137.
    const int32_t h = std::max(1, (w - 3 * marginWidth - headerWidth) / 2 - 1);
    place(*firstSlider, 0, 0, h, 0);
    place(*secondSlider, -h, 0, h, 0);
    secondSlider->visible = true;
  } else {
    place(*firstSlider, 0, 0, 0, 0);
    // In single mode the second slider gets -1 specs and is hidden.
    place(*secondSlider, -1, -1, -1, -1);
    secondSlider->visible = false;
  }
  // The base layout runs after the slider specs are set.
  EffectItemBaseControl::procMove();
}

void EffectItemNumberControl::setValue(int32_t point, double value) {
  // A value that is NaN or infinite is dropped before any edit starts.
  if (!std::isfinite(value)) return;
  runEdit(false, [&](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>& object) {
    item->setValueAt(value, point);
    effect->notifyItemEdit(&section, object.get(), effect, *item);
    // Only an item that moves alike and holds the same points takes the value.
    forEachSameItem(false, [&](EffectItemNumber& other) {
      if (other.movement != item->movement || other.values.size() != item->values.size()) return;
      other.setValueAt(value, point);
    });
  });
}

// Taken once at the drag's begin: this effect, then, with several objects selected, each other
// object's same effect.
void EffectItemNumberControl::pushUndo(Undo::UndoService& undo) {
  undo.pushEffectUndoUpdate(effect);
  pushSameEffectsUndo(undo);
}

void EffectItemNumberControl::updateValue() {
  // clampValueIndex keeps the index inside the item's values.
  const int32_t a = item->clampValueIndex(pointIndex);
  const double scale = static_cast<double>(item->scale);
  firstSlider->setValue(item->values[a] / scale);
  // The grips mark the ends: a left grip when the first slider is on point 0, a right grip when it
  // is on the last point.
  firstSlider->leftGrip = pointIndex == 0;
  firstSlider->rightGrip = pointIndex + 1 == valueCount;
  if (isTwoSliderMode()) {
    // Below index zero the second slider shows point 0; otherwise it shows the next point,
    // clamped.
    const int32_t b = pointIndex < 0 ? 0 : item->clampValueIndex(pointIndex + 1);
    secondSlider->setValue(item->values[b] / scale);
    secondSlider->rightGrip = pointIndex + 2 == valueCount;
    secondSlider->leftGrip = pointIndex == -1;
  }
  firstSlider->procPaint();
  secondSlider->procPaint();
}

void EffectItemNumberControl::changePoint() {
  const int32_t next = getPointIndex();
  // Nothing is redrawn when the shown point maps to the same index.
  if (next == pointIndex) return;
  pointIndex = next;
  // Both slider repaints in updateValue happen inside a draw scope over the control's visible
  // rectangle.
  DrawScope scope(*this, visibleRect.left, visibleRect.top, visibleRect.left + visibleRect.width,
                  visibleRect.top + visibleRect.height, true);
  updateValue();
}

void EffectItemNumberControl::openLabelIcon() {
  const std::shared_ptr<Edit::Object> object = targetObject();
  // Without a target object the icon does nothing.
  if (!object) return;
  if (item->movement->timeControl) {
    const auto& show = SettingWindowHooks::get().showTimeControl;
    // With no time-control window registered, a tooltip at the cursor says so and nothing opens.
    if (!show) {
      Window::ToolTips::showAtCursor(L"時間制御編集ウィンドウがありません");
      return;
    }
    show({object, effect, item});
  } else if (!item->movement->defaultParams.empty()) {
    Edit::EditCommand::inputMovementSettings(object, *item);
  }
}

void EffectItemNumberControl::showMenu() {
  const std::shared_ptr<Edit::Object> object = targetObject();
  if (!object) return;
  Window::PopupMenu menu;
  const MovementBase& movement = *item->movement;
  // The actions hold the object and the effect the menu was opened for: the block may be rebuilt before they run.
  const std::shared_ptr<Effect::EffectBase> owner = effect;
  EffectItemNumber* number = item;
  Menu::insertMovementMenu(menu, object, *number);
  // The separator is added once, before the first flag that is offered.
  bool separated = false;
  const auto separate = [&] {
    if (!separated) menu.insertSeparator();
    separated = true;
  };
  struct Flag {
    const wchar_t* caption;
    bool offered;
    uint32_t bit;
  };
  // Each flag is offered only when the movement allows it: accelerate and decelerate unless their
  // field is -1, and the two-point flag when twoPoint is 0 or 1 and valueCount is negative.
  const Flag flags[] = {
      {L"加速", movement.accelerate != -1, EffectItemNumber::kAccelerate},
      {L"減速", movement.decelerate != -1, EffectItemNumber::kDecelerate},
      {L"中間点無視", (movement.twoPoint == 0 || movement.twoPoint == 1) && movement.valueCount < 0,
       EffectItemNumber::kTwoPoint},
  };
  for (const Flag& flag : flags) {
    if (!flag.offered) continue;
    separate();
    const Window::MenuItem entry = menu.insertItem(flag.caption, [object, owner, number, bit = flag.bit] {
      Edit::EditCommand::toggleMovementFlag(object, *number, bit);
    });
    // The entry is checked when the item's flags hold that bit.
    menu.checkItem(entry, (number->flags & flag.bit) != 0);
  }
  if (!movement.defaultParams.empty()) {
    menu.insertSeparator();
    const std::wstring parameter = parameterText();
    // The settings entry appears only when parameterText is not empty, that is, when the item has
    // parameters.
    if (!parameter.empty()) {
      const std::wstring caption = Window::translateMenuCaption(L"設定") + parameter;
      menu.insertItem(caption.c_str(), [object, owner, number] { Edit::EditCommand::inputMovementSettings(object, *number); });
    }
  }
  menu.show();
}

}  // namespace Component
