/*
 * Builds the header row of an effect block and runs its buttons. The constructor makes every
 * control but leaves the five buttons hidden; createHeaderButtons shows the ones that apply,
 * placing each further left and narrowing the title. Each shown button calls an edit command on
 * the window's target as it is when clicked, so a click with no target does nothing. updateButtons
 * copies the effect's and the object's flags into the checks. A press, drag or capture end on the
 * header goes to the block, and the header paints the block's shared background behind itself and
 * its buttons.
 */
#include "component/setting/EffectSettingHeader.h"

#include <vector>

#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditCommand.h"
#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "effect/EffectTranslate.h"
#include "window/IconBitmapSet.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/IconShape.h"
#include "window/control/PaintScope.h"

namespace Component {
namespace {

using Effect::EffectBase;
using Icon = Window::IconBitmapSet;

// Every spec is set to -1 and the control is hidden; placeButton later overwrites all four specs
// and shows it again.
void hide(Window::WindowControl& control) {
  control.specX = control.specY = control.specW = control.specH = -1;
  control.visible = false;
}

// The effect's translated name, and, when the block also carries an output effect, that effect's
// translated name in square brackets after it, as "A [B]".
std::wstring titleOf(const EffectSetting& block) {
  std::wstring title = Effect::translateEffect(block.effect->name);
  if (block.outputEffect) title += std::wstring(L" [") + Effect::translateEffect(block.outputEffect->name) + L"]";
  return title;
}

}  // namespace

EffectSettingHeader::EffectSettingHeader(Control::LayoutControl& row, EffectSetting& block)
    : WindowControlRenderTarget(row, 0, 2, 0, 0),
      block(block),
      itemHeight(Window::StyleMetrics::settingItemHeight),
      controlArea(depth, &visibleRect, &fullRect) {
  // The inner layout is one item height tall. The title starts one item height from the left, past
  // the fold button, and placeButton narrows it as buttons appear.
  layout = std::make_unique<Control::LayoutControl>(controlArea, 0, 0, 0, itemHeight);
  foldButton = std::make_unique<Control::IconButtonControl>(*layout, 0, itemHeight, Control::IconTriangleDownShape,
                                                            false);
  title = std::make_unique<Control::TextControl>(*layout, itemHeight, 0, 0, 0, titleOf(block), 2);
  buttonRow = std::make_unique<Control::LayoutControl>(*layout, 0, 4, 0, -2);
  lockButton = std::make_unique<Control::CheckBitmapButtonControl>(*buttonRow, -1, -1, -1, -1);
  enableCheck = std::make_unique<Control::CheckButtonControl>(*buttonRow, -1, -1, -1, -1);
  cameraButton = std::make_unique<Control::CheckBitmapButtonControl>(*buttonRow, -1, -1, -1, -1);
  clippingButton = std::make_unique<Control::CheckBitmapButtonControl>(*buttonRow, -1, -1, -1, -1);
  switchButton = std::make_unique<Control::BitmapButtonControl>(*buttonRow, -1, -1, -1, -1);
  // Neither layout takes mouse input of its own, so a press between the buttons is not caught by a
  // layout.
  mouseService.unregisterMouse(layout.get());
  mouseService.unregisterMouse(buttonRow.get());
  foldButton->onClick = [this](Control::ButtonControl&) { this->block.toggleFold(); };
  // All five buttons start hidden; only createHeaderButtons shows the ones that apply to the
  // effect.
  for (Window::WindowControl* button : std::vector<Window::WindowControl*>{
           lockButton.get(), enableCheck.get(), cameraButton.get(), clippingButton.get(), switchButton.get()}) {
    hide(*button);
  }
  // The bitmap check buttons are cast to their check-button base so that one loop covers all four
  // checks. Each check paints the header's own background, highlight included.
  for (Control::CheckButtonControl* check : {static_cast<Control::CheckButtonControl*>(lockButton.get()),
                                             enableCheck.get(), static_cast<Control::CheckButtonControl*>(
                                                                    cameraButton.get()),
                                             static_cast<Control::CheckButtonControl*>(clippingButton.get())}) {
    check->backgroundProvider = [this] { return buttonBackground(); };
  }
  Window::IconBitmapSet& icons = windowService.icons;
  lockButton->checkedBitmap = icons.get(Icon::LockClosed);
  lockButton->uncheckedBitmap = icons.get(Icon::LockOpen);
  cameraButton->checkedBitmap = icons.get(Icon::CameraWhite);
  cameraButton->uncheckedBitmap = icons.get(Icon::CameraGrey);
  clippingButton->checkedBitmap = icons.get(Icon::ScissorsFramed);
  clippingButton->uncheckedBitmap = icons.get(Icon::ScissorsGrey);
  switchButton->bitmap = icons.get(Icon::CirclingArrows);
  // Set now so the glyph matches the effect's folded flag before the first paint.
  updateFoldButton();
}

EffectSettingHeader::~EffectSettingHeader() = default;

// Buttons fill in from the right. With itemHeight 24, the first button gets specX -24, the second
// -48 and the third -72, each 18 wide. The title's width becomes -n * itemHeight with the same n,
// so the title ends where the leftmost button begins.
void EffectSettingHeader::placeButton(Window::WindowControl& button) {
  ++buttonCount;
  button.specX = -buttonCount * itemHeight;
  button.specY = 0;
  button.specW = itemHeight - 6;
  button.specH = 0;
  button.visible = true;
  title->specX = itemHeight;
  title->specW = -buttonCount * itemHeight;
}

void EffectSettingHeader::createHeaderButtons() {
  SettingComponent& window = block.window;
  const std::shared_ptr<EffectBase>& effect = block.effect;
  // Reads window.target on every click rather than when the button is made. The command therefore
  // goes to the object shown at the moment of the click, and is skipped when there is none.
  const auto target = [&window] { return window.target; };

  // 1. The enable check, always.
  placeButton(*enableCheck);
  // False with no target or an empty chain; true only when this block's effect is the chain's
  // first.
  const bool firstBlock = window.target && !window.target->effects.empty() && window.target->effects.front() == effect;
  // The first effect of the chain, when it is not a filter, gets the object's show/hide tip. Every
  // other effect gets the filter on/off tip.
  enableCheck->toolTip = firstBlock && effect->kind != EffectBase::kFilter ? L"オブジェクトの表示・非表示"
                                                                            : L"フィルタ効果の有効・無効";
  enableCheck->setOnCheck([target, effect](Control::CheckButtonControl& check) {
    if (const auto object = target()) Edit::EditCommand::setEnableEffect(object, effect, check.checked);
  });

  // 2. The lock for preview editing, unless the effect is sound only.
  if (effect->media != EffectBase::kAudio) {
    placeButton(*lockButton);
    lockButton->toolTip = L"プレビュー編集の操作をロック";
    lockButton->setOnCheck([target, effect](Control::CheckButtonControl& check) {
      if (const auto object = target()) Edit::EditCommand::setLockEffect(object, effect, check.checked);
    });
  }

  // 3. The switch to an effect of the same label.
  const wchar_t* switchTip = nullptr;
  // Only filters, blocks with an output effect, and control effects of the scene-change type get a
  // switch button; every other effect has none.
  if (effect->kind == EffectBase::kFilter) {
    switchTip = L"フィルタ効果を切替\n同じラベルのフィルタに切り替えます";
  } else if (block.outputEffect ||
             (effect->kind == EffectBase::kControl && effect->type == EffectBase::kSceneChange)) {
    switchTip = L"オブジェクトの切替\n同じラベルのオブジェクトに切り替えます";
  }
  if (switchTip != nullptr) {
    placeButton(*switchButton);
    switchButton->toolTip = switchTip;
    switchButton->onClick = [this](Control::ButtonControl&) { block.showSwitchMenu(); };
  }

  // 4. Clipping, then camera, for a block whose output draws a picture.
  const std::shared_ptr<EffectBase>& output = block.outputEffect;
  // Needs an output effect whose media is video or video with audio. A block without an output
  // effect never shows clipping or camera.
  if (output && (output->media == EffectBase::kVideo || output->media == EffectBase::kVideoAudio)) {
    placeButton(*clippingButton);
    clippingButton->toolTip = L"クリッピングオブジェクトの有効・無効\n下位レイヤーのオブジェクトを切り抜きする";
    clippingButton->setOnCheck([target](Control::CheckButtonControl& check) {
      if (const auto object = target()) Edit::EditCommand::setEnableClippingObject(object, check.checked);
    });
    placeButton(*cameraButton);
    cameraButton->toolTip = L"カメラ制御の対象";
    cameraButton->setOnCheck([target](Control::CheckButtonControl& check) {
      if (const auto object = target()) Edit::EditCommand::setEnableCameraObject(object, check.checked);
    });
  }
  // The checks take their current state first; the layout update then applies the specs
  // placeButton set.
  updateButtons();
  controlArea.updateLayout();
}

void EffectSettingHeader::updateFoldButton() {
  // A folded effect shows the play shape, an unfolded one the down triangle.
  foldButton->icon = block.effect->hide ? Control::IconPlayShape : Control::IconTriangleDownShape;
}

void EffectSettingHeader::updateButtons() {
  enableCheck->checked = !block.effect->disable;
  lockButton->checked = block.effect->lock;
  // The lock check follows the effect even when the lock button is not shown. Without a target,
  // the clipping and camera checks keep whatever state they had.
  if (const std::shared_ptr<Edit::Object>& object = block.window.target) {
    clippingButton->checked = object->clipping != 0;
    cameraButton->checked = object->camera != 0;
  }
}

// Follows the same order as the block background: the select brush while the block is highlighted,
// the hover brush while the mouse is over this header, else the plain grouping brush.
Platform::DrawBrush* EffectSettingHeader::buttonBackground() const {
  if (block.highlighted) return brushes.groupingSelect.get();
  return hovered ? brushes.groupingHover.get() : brushes.grouping.get();
}

// The block takes the press; this header keeps the capture and hands the drag and its end on. Positions become
// the block's: relative to its hit rectangle.
void EffectSettingHeader::procLeftDown(int x, int y) {
  // Converted through the two visible rectangles. For example, with this header's left at 40 and
  // the block's at 30, a press at x 5 reaches the block as x 15.
  block.procLeftDown(x + visibleRect.left - block.visibleRect.left, y + visibleRect.top - block.visibleRect.top);
}

void EffectSettingHeader::procMouseDrag(int dx, int dy) { block.procMouseDrag(dx, dy); }

void EffectSettingHeader::procCaptureRelease() { block.procCaptureRelease(); }

void EffectSettingHeader::procCaptureCancel() { block.procCaptureCancel(); }

// Nothing is drawn when the paint scope cannot open.
void EffectSettingHeader::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  EffectSetting::paintEffectControlBackground(*this, block.effect.get());
  // The switch button is not a check, so it has no background provider; its brush is set again
  // before each paint so it follows the highlight.
  switchButton->backgroundBrush = buttonBackground();
  // Walks a copy of the children list, so the loop is not disturbed if a child's painting changes
  // that list.
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(controlArea.children)) child->procPaint();
}

// Lays the header's controls out again whenever the header is placed or resized.
void EffectSettingHeader::procMove() { controlArea.updateLayout(); }

}  // namespace Component
