/*
 * Implements the row base shared by effect item controls. The constructor resolves the setting
 * window, throwing if it is absent, and reads the header and margin widths from the setting style.
 * It then hangs a layout control inside the row, and subclasses place their parts on it. Mouse
 * handlers make the row react only while onClick is set. Edits go through runEdit, which opens an
 * update section on the target object. A continuous edit brackets one undo step between
 * beginContinuousEdit and endContinuousEdit.
 */
#include "component/setting/item/EffectItemBaseControl.h"

#include <algorithm>
#include <cwchar>

#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingStyle.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectTranslate.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "window/WindowMouseService.h"
#include "window/control/PaintScope.h"
#include "window/control/SliderInputControl.h"

namespace Component {
namespace {

// Throws rather than return null, so the reference member settingWindow is never bound to nothing.
SettingComponent& requireWindow() {
  SettingComponent* window = SettingComponent::instance();
  if (window == nullptr) {
    throw System::Exception::fromMessage("Component::EffectItemBaseControl::EffectItemBaseControl",
                                         "service not acquired.");
  }
  return *window;
}

// A function-local static shared by every control and made lazily. It stays empty until
// takeFocusGroup creates it and after clearFocusGroup resets it.
std::shared_ptr<Control::EditFocusGroup::List>& focusGroup() {
  static std::shared_ptr<Control::EditFocusGroup::List> group;
  return group;
}

}  // namespace

EffectItemBaseControl::EffectItemBaseControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                             int32_t rowHeight)
    : WindowControlRenderTarget(area, 0, 0, 0, rowHeight),
      effect(std::move(effect)),
      settingWindow(requireWindow()),
      headerWidth(settingStyleValue("SettingItemHeaderWidth")),
      marginWidth(settingStyleValue("SettingItemMarginWidth")),
      innerArea(depth, &visibleRect, &fullRect) {
  // These are the same spec values setSpan sets for a part that starts at the row's left edge.
  layoutControl = std::make_unique<Control::LayoutControl>(innerArea, marginWidth, 0, -marginWidth, -2);
  // The layout control is only a container; taking it out of mouse handling lets presses reach the
  // row itself.
  mouseService.unregisterMouse(layoutControl.get());
}

EffectItemBaseControl::~EffectItemBaseControl() {
  try {
    // A destructor must not throw, so an open continuous edit is committed here and any failure is
    // only logged.
    endContinuousEdit();
  } catch (const std::exception& e) {
    System::Log::error("Component::EffectItemBaseControl::~EffectItemBaseControl", "%s", e.what());
  }
  onClick = nullptr;
  onHover = nullptr;
}

void EffectItemBaseControl::procLeftDown(int, int) {
  // Without onClick the press is not captured and the row does nothing.
  if (!onClick) return;
  // Taken as a button takes it: the press is this row's, and no drag follows.
  if (Window::WindowMouse* pressed = mouseService.pressedElement()) pressed->captured = true;
  onClick();
}

void EffectItemBaseControl::procMouseEnter() {
  if (onClick) paintRow();
}

void EffectItemBaseControl::procMouseLeave() {
  if (onClick) paintRow();
}

void EffectItemBaseControl::procMouseHover() {
  if (onHover) onHover();
}

void EffectItemBaseControl::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  if (onClick && hovered) EffectSetting::paintEffectControlBackground(*this, effect.get());
  // Iterates a copy of the child list, so a child that changes the list while painting cannot
  // break the loop.
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(innerArea.children)) child->procPaint();
}

void EffectItemBaseControl::paintRow() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  // Unlike procPaint, which needs onClick and hover, this always paints the background.
  EffectSetting::paintEffectControlBackground(*this, effect.get());
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(innerArea.children)) child->procPaint();
}

void EffectItemBaseControl::procMove() { innerArea.updateLayout(); }

void EffectItemBaseControl::updateRect() {
  WindowControl::updateRect();
  const int32_t x = fullRect.left;
  const int32_t w = std::max(0, fullRect.width);
  // Example: left 100, width 400 and span 0.5 to 1.0 give left 300 and right 500. A negative width
  // is clamped to 0, collapsing both edges onto x.
  const int32_t left = x + static_cast<int32_t>(static_cast<float>(w) * spanStart);
  const int32_t right = x + static_cast<int32_t>(static_cast<float>(w) * spanEnd);
  setRect(left, fullRect.top, right, fullRect.top + fullRect.height);
}

void EffectItemBaseControl::setSpan(float start, float end) {
  spanStart = start;
  spanEnd = end;
  // With span 0.5 to 1.0, specX becomes 0, so the part begins exactly at its fraction.
  layoutControl->specX = start > 0.0f ? 0 : marginWidth;
  layoutControl->specW = -marginWidth;
  layoutControl->specH = -2;
  // The rectangle is recomputed first so procMove lays out the children in the narrowed area.
  updateRect();
  procMove();
}

void EffectItemBaseControl::updateFile(const std::wstring&) {
  // Controls that take a file override this; every other control throws.
  throw System::Exception::fromMessage("Component::EffectItemBaseControl::updateFile", "not implement.");
}

const std::shared_ptr<Edit::Object>& EffectItemBaseControl::targetObject() const { return settingWindow.target; }

Undo::UndoService& EffectItemBaseControl::undo() const { return editService().getUndoService(); }

bool EffectItemBaseControl::isMultipleSelection() const {
  const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
  // With no scene or a single selected object this is false.
  return scene && scene->selection.objects.size() >= 2;
}

std::vector<std::shared_ptr<Effect::EffectBase>> EffectItemBaseControl::getSameEffects() const {
  std::vector<std::shared_ptr<Effect::EffectBase>> same;
  const std::shared_ptr<Edit::Object>& object = targetObject();
  const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
  if (!object || !scene) return same;
  // Matching is by chain position; an effect not found in the target (negative index) yields an
  // empty list.
  const int32_t position = object->indexOf(effect.get());
  if (position < 0) return same;
  for (const std::shared_ptr<Edit::Object>& other : scene->selection.objects) {
    // Skips the target itself and any object whose chain is too short to hold that position.
    if (other == object || static_cast<int32_t>(other->effects.size()) <= position) continue;
    const std::shared_ptr<Effect::EffectBase>& candidate = other->effects[position];
    if (std::wcscmp(candidate->name, effect->name) == 0) same.push_back(candidate);  // one registered class
  }
  return same;
}

void EffectItemBaseControl::runEdit(bool recordUndo, const EditWrite& write) {
  // Held in a local shared_ptr so the object stays alive through write even if the window's target
  // changes meanwhile.
  const std::shared_ptr<Edit::Object> object = targetObject();
  if (!object) return;
  // The section ends when it leaves scope, whether write returns or throws.
  Edit::UpdateSection section = editService().beginUpdateSection();
  section.setObject(object);
  // With recordUndo false no step is begun here; a continuous edit already holds one open.
  if (recordUndo) undo().beginRecord(section);
  write(section, object);
}

void EffectItemBaseControl::beginContinuousEdit(const std::function<void(Undo::UndoService& undo)>& record) {
  // A repeated begin, or one without a target, is ignored, so record runs at most once per step.
  if (continuousEdit_ || !targetObject()) return;
  undo().beginRecord();
  continuousEdit_ = true;
  record(undo());
}

void EffectItemBaseControl::endContinuousEdit() {
  if (!continuousEdit_) return;
  // Cleared before commit, so even if commit throws, a later call will not commit again.
  continuousEdit_ = false;
  undo().commit();
}

void EffectItemBaseControl::configureSlider(Control::SliderInputControl& slider, bool marker) const {
  slider.hideMouseWhileDragging = settingWindow.slideMouseHidden != 0;
  slider.hideButtons = settingWindow.sliderButtonHidden != 0;
  // The marker shows only when requested and the window's cursor setting is zero.
  slider.showMarker = marker && settingWindow.sliderCursorHidden == 0;
  // Joins the slider's edit box to the block's shared Tab group, creating the group on first use.
  slider.edit->setGroup(takeFocusGroup());
  slider.procMove();
}

std::wstring EffectItemBaseControl::itemLabel(const Effect::EffectItem& item) {
  return Effect::translateEffect(item.label);
}

std::shared_ptr<Control::EditFocusGroup::List> EffectItemBaseControl::takeFocusGroup() {
  std::shared_ptr<Control::EditFocusGroup::List>& group = focusGroup();
  // Made on the first request after a clear, so each block built between clears gets its own
  // group.
  if (!group) group = std::make_shared<Control::EditFocusGroup::List>();
  return group;
}

void EffectItemBaseControl::clearFocusGroup() { focusGroup().reset(); }

}  // namespace Component
