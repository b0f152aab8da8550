/*
 * Builds the colour window, keeps its current and old colour with a matching HSV, and writes
 * changes into a target colour item of an object's effect. The child controls call back into
 * setColor, setHSV, applyColor, beginEdit/endEdit and swapColors. applyColor opens an update
 * section and, unless a drag already opened one, an undo record for the target effect. Update
 * sections flagged refreshColor call refreshTarget, which re-reads the item. Undo records of the
 * window's own colours reach it through alive_, which the destructor resets, so records that
 * outlive the window do nothing.
 */
#include "component/setting/color/EffectColorSettingComponent.h"

#include <algorithm>

#include "component/setting/FocusFollower.h"
#include "component/setting/SettingStyle.h"
#include "component/setting/SettingToolTip.h"
#include "component/setting/color/EffectColorCircleControl.h"
#include "component/setting/color/EffectColorInputHSVControl.h"
#include "component/setting/color/EffectColorInputRGBControl.h"
#include "component/setting/color/EffectColorPaletteControl.h"
#include "component/setting/color/EffectColorPreviewControl.h"
#include "component/setting/color/EffectColorSettingHeader.h"
#include "edit/ColorSetting.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "system/TranslateService.h"
#include "window/StyleBrushSet.h"
#include "window/WindowService.h"
#include "window/control/ControlText.h"
#include "window/control/SliderInputControl.h"
#include "window/dialog/DialogItemInteger.h"
#include "window/dialog/InputIntegerDialog.h"
#include "window/menu/BaseMenu.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

using Translate::TranslateService;

constexpr Window::WindowClientLayout kLayout{0.8f, 0.7f, 1.0f, 1.0f, static_cast<int32_t>(Window::DockArea::Right),
                                             false};

bool isColorItem(const Effect::EffectItem& item) {
  return item.kind == Effect::EffectItem::kColor || item.kind == Effect::EffectItem::kColorOrNone;
}

System::ColorRGBA bytesColor(const Effect::EffectItemColor& item) {
  // The item stores 0..255 integers; they are scaled to 0..1 floats with full alpha.
  return {item.red / 255.0f, item.green / 255.0f, item.blue / 255.0f, 1.0f};
}

bool sameBytes(const System::ColorRGBA& a, const System::ColorRGBA& b) {
  // Colours count as equal when they map to the same 8-bit triple, so float differences that
  // vanish in 8 bits are not treated as changes.
  return System::toRGB24(a.r, a.g, a.b) == System::toRGB24(b.r, b.g, b.b);
}

// What the undo records of the window's colours point at: the window while it exists.
class ColorSettingHandle final : public ColorSetting {
 public:
  explicit ColorSettingHandle(std::weak_ptr<EffectColorSettingComponent*> window) : window_(std::move(window)) {}

  // Once the window is gone, the getters return a default Color and setColors does nothing.
  Color getColor() const override {
    auto window = window_.lock();
    return window ? toArray((*window)->color) : Color{};
  }
  Color getPreviousColor() const override {
    auto window = window_.lock();
    return window ? toArray((*window)->oldColor) : Color{};
  }
  void setColors(const Color& color, const Color& previous) override {
    auto window = window_.lock();
    if (!window) return;
    EffectColorSettingComponent& w = **window;
    w.color = {color[0], color[1], color[2], color[3]};
    w.oldColor = {previous[0], previous[1], previous[2], previous[3]};
    // HSV is rederived by the keep rules, so restoring a grey through undo does not reset the hue.
    w.hsv = System::keepHSV(w.hsv, w.color.r, w.color.g, w.color.b);
  }

 private:
  static Color toArray(const System::ColorRGBA& c) { return {c.r, c.g, c.b, c.a}; }
  std::weak_ptr<EffectColorSettingComponent*> window_;
};

}  // namespace

EffectColorSettingComponent::EffectColorSettingComponent()
    : WindowClientRenderTarget(L"色設定", "Window.setting.color", kLayout),
      itemHeight(settingStyleValue("SettingItemHeight")),
      marginWidth(settingStyleValue("SettingItemMarginWidth")),
      controlArea(depth, &pixelRect, &pixelRect),
      alive_(std::make_shared<EffectColorSettingComponent*>(this)),
      refresh_([this](Edit::UpdateSection& section) {
        // Only sections flagged refreshColor make the window re-read its target.
        if (section.refreshColor) refreshTarget();
      }) {
  // Settings are loaded before the controls are built, so setPalette below receives the saved
  // palette name.
  config_.load();
  header = std::make_unique<EffectColorSettingHeader>(controlArea, *this, itemHeight);
  preview = std::make_unique<EffectColorPreviewControl>(controlArea, *this);
  inputRGB = std::make_unique<EffectColorInputRGBControl>(controlArea, *this);
  circle = std::make_unique<EffectColorCircleControl>(controlArea, *this);
  inputHSV = std::make_unique<EffectColorInputHSVControl>(controlArea, *this);
  palette = std::make_unique<EffectColorPaletteControl>(controlArea, *this);

  // Focus changes call setTargetObject. The window is passed as a weak pointer to alive_, which
  // the destructor resets.
  followFocusedObject(eventService(), std::weak_ptr<EffectColorSettingComponent*>(alive_),
                      &EffectColorSettingComponent::setTargetObject);
  palette->setPalette(selectedPalette);
  updateTitle();
  // Lays out the children once for the starting size.
  procMove();
}

// Resetting alive_ first expires every weak pointer to the window before its members are
// destroyed.
EffectColorSettingComponent::~EffectColorSettingComponent() { alive_.reset(); }

void EffectColorSettingComponent::setTargetObject(const std::shared_ptr<Edit::Object>& object) {
  // Only the first effect is searched, and only while the window is shown. Its first colour or
  // colour-or-none item becomes the target.
  if (!isHidden() && object && !object->effects.empty()) {
    const std::shared_ptr<Effect::EffectBase>& first = object->effects.front();
    for (Effect::EffectItem* item : first->items) {
      if (!isColorItem(*item)) continue;
      setTargetItem({object, first, &item->to<Effect::EffectItemColor>()});
      updateTitle();
      return;
    }
  }
  // When nothing qualifies, an existing target is dropped; with no target the title is left as it
  // is.
  if (!target) return;
  target.reset();
  updateTitle();
}

void EffectColorSettingComponent::setTargetItem(const Target& next) {
  // The item must belong to an effect still in the object's chain. The effect stored is the one
  // found here, not the one passed in.
  if (!next.object || !next.item) return;
  std::shared_ptr<Effect::EffectBase> holder;
  for (const std::shared_ptr<Effect::EffectBase>& effect : next.object->effects) {
    if (std::find(effect->items.begin(), effect->items.end(), next.item) == effect->items.end()) continue;
    holder = effect;
    break;
  }
  if (!holder) return;
  target = {next.object, holder, next.item};
  // Both colours take the item's stored value, so the preview shows no difference until an edit.
  oldColor = bytesColor(*next.item);
  setColor(oldColor);
  updateTitle();
  refreshInputs();
  redraw();
  // A hidden window is given room and shown, then the window layout is redone.
  if (isHidden()) {
    windowService.makeRoomForClient(*this);
    setVisible(true);
    windowService.relayout();
  }
}

std::wstring EffectColorSettingComponent::targetTitle() const {
  if (!target) return {};
  const Effect::EffectBase* named = target.effect.get();
  // For an output effect, the title names the object's first effect instead.
  if (named->kind == Effect::EffectBase::kOutput && !target.object->effects.empty())
    named = target.object->effects.front().get();
  return std::wstring(TranslateService::translate(TranslateService::Kind::Effect, named->name)) + L" [" +
         TranslateService::translate(TranslateService::Kind::Effect, target.item->label.c_str()) + L"]";
}

void EffectColorSettingComponent::updateTitle() {
  if (target) {
    header->setTitle(targetTitle(), true);
  } else {
    header->setTitle(TranslateService::translate(TranslateService::Kind::Menu, L"色設定"), false);
  }
}

void EffectColorSettingComponent::refreshTarget() {
  if (target) {
    // The colour is replaced only on a real 8-bit change. A refresh after the window's own write
    // therefore keeps the exact floats and HSV it set.
    const System::ColorRGBA stored = bytesColor(*target.item);
    if (!sameBytes(stored, color)) {
      color = stored;
      hsv = System::keepHSV(hsv, color.r, color.g, color.b);
    }
  }
  refreshInputs();
  redraw();
}

void EffectColorSettingComponent::setColor(const System::ColorRGBA& next) {
  if (sameBytes(next, color)) return;
  color = next;
  hsv = System::keepHSV(hsv, color.r, color.g, color.b);
}

void EffectColorSettingComponent::setHSV(const System::ColorHSV& next) {
  hsv = next;
  // hsv keeps the given values and only the colour is computed, so slider positions are not
  // rounded back through RGB.
  color = System::HSVtoRGB(hsv.h, hsv.s, hsv.v);
  applyColor();
}

void EffectColorSettingComponent::applyColor() {
  // Without a target, only the window's own view updates.
  if (!target) {
    refreshInputs();
    redraw();
    return;
  }
  Edit::UpdateSection section = editService().beginUpdateSection();
  section.setObject(target.object);
  section.refreshSetting = true;
  section.refreshColor = true;
  Undo::UndoService& undo = undoService();
  // A drag's beginEdit has already opened a record. Otherwise a record is started with this
  // section and the effect's state is pushed before the item changes.
  if (!undo.recording) {
    undo.beginRecord(section);
    undo.pushEffectUndoUpdate(target.effect);
  }
  const System::ColorRGB24 bytes = System::toRGB24(color.r, color.g, color.b);
  // The item is written last, after its previous state has been pushed for undo.
  target.item->setColor(bytes[0], bytes[1], bytes[2]);
}

void EffectColorSettingComponent::beginEdit() {
  if (!target) return;
  undoService().beginRecord();
  undoService().pushEffectUndoUpdate(target.effect);
}

void EffectColorSettingComponent::endEdit() {
  if (target) undoService().commit();
}

void EffectColorSettingComponent::pushColorRecord() {
  undoService().pushColorSettingUndoUpdate(std::make_shared<ColorSettingHandle>(alive_));
}

void EffectColorSettingComponent::swapColors() {
  // Equal colours are not swapped, so no empty undo step is made.
  if (sameBytes(oldColor, color)) return;
  if (target) {
    undoService().beginRecord();
    // The record holds the window's colours as well as the effect, so undo restores both the
    // preview and the item.
    pushColorRecord();
    undoService().pushEffectUndoUpdate(target.effect);
  }
  const System::ColorRGBA previous = oldColor;
  oldColor = color;
  setColor(previous);
  applyColor();
  if (target) undoService().commit();
}

void EffectColorSettingComponent::colorPicked(const uint8_t* rgb) {
  updateTitle();
  if (!rgb) return;
  // Picked bytes become 0..1 floats; 128 becomes about 0.502.
  setColor({rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f});
  applyColor();
}

void EffectColorSettingComponent::showTargetMenu() {
  const std::shared_ptr<Edit::Scene>& scene = editService().getCurrentScene();
  const std::shared_ptr<Edit::Object> object = scene ? scene->focusObject : nullptr;
  if (!object) {
    showHintBelowCursor(L"設定対象のオブジェクトをフォーカスすると表示されます");
    return;
  }
  std::vector<Target> targets;
  for (const std::shared_ptr<Effect::EffectBase>& effect : object->effects)
    for (Effect::EffectItem* item : effect->items)
      if (isColorItem(*item)) targets.push_back({object, effect, &item->to<Effect::EffectItemColor>()});
  if (targets.empty()) {
    showHintBelowCursor(L"色の設定対象項目がありません");
    return;
  }
  Window::PopupMenu menu;
  for (const Target& entry : targets) {
    // targetTitle reads target, so each entry is put into target briefly to build its title, then
    // the real target is restored.
    Target shown = target;
    target = entry;
    const std::wstring title = targetTitle();
    target = shown;
    const Window::MenuItem item = menu.insertItem(title.c_str(), [this, entry] {
      setTargetItem(entry);
      updateTitle();
    });
    // The entry that is the current target's item gets the check mark.
    if (entry.item == target.item) menu.checkItem(item, true);
  }
  menu.show();
}

void EffectColorSettingComponent::refreshInputs() {
  inputRGB->refresh();
  inputHSV->refresh();
}

void EffectColorSettingComponent::redraw() {
  if (isHidden()) return;
  Media::RenderTarget::DrawScope scope(*this, pixelRect.left, pixelRect.top, pixelRect.left + pixelRect.width,
                                       pixelRect.top + pixelRect.height, true);
  preview->procPaint();
  circle->procPaint();
  inputRGB->procPaint();
  inputHSV->procPaint();
}

void EffectColorSettingComponent::procMove() {
  // P is the preview's side: three item rows with 2-pixel gaps plus 2. With H 20, P is 3*22+2 =
  // 68.
  const int W = pixelRect.width, Hw = pixelRect.height, H = itemHeight, M = marginWidth;
  const int P = 3 * (H + 2) + 2;
  auto place = [](Window::WindowControl& control, int x, int y, int w, int h) {
    control.specX = x;
    control.specY = y;
    control.specW = w;
    control.specH = h;
  };
  place(*preview, M, H + 2 * M, P, P);
  // The two slider columns share the width left after three margins and the preview.
  const int column = std::max((W - 3 * M - P) / 2, 1);
  const int minimum = H + H + Control::ControlText(*inputRGB->sliders[0]->textFormat->get(), L"-999.0").width;
  // When a column is narrower than two item heights plus the width of the text "-999.0", only the
  // RGB inputs are placed beside the preview. The HSV inputs then get -65536 for both size values.
  if (column < minimum) {
    place(*inputRGB, M + P, H + 2 * M, -M, P);
    place(*inputHSV, 0, 0, -65536, -65536);
  } else {
    place(*inputRGB, M + P, H + 2 * M, column, P);
    place(*inputHSV, -(M + column), H + 2 * M, column, P);
  }
  const int y2 = H + 2 * M + P + M + M / 2;
  // Circle and palette are equal squares. Their side is the smaller of half the inner width and
  // the height left below, and at least 1. With W 400 and M 10, the width bound is 190.
  const int side = std::max(std::min((W - 2 * M) / 2, Hw - M / 2 - y2), 1);
  place(*circle, M / 2, y2, side, side);
  place(*palette, M + M / 2 + side, y2, side, side);
  controlArea.updateLayout();
}

void EffectColorSettingComponent::procPaint() {
  if (isHidden()) return;
  Media::RenderTarget::DrawScope scope(*this, pixelRect.left, pixelRect.top, pixelRect.left + pixelRect.width,
                                       pixelRect.top + pixelRect.height, true);
  fillRectangle(0, 0, pixelRect.width, pixelRect.height, brushes.grouping.get());
  // Children are painted from a copy of the list, so the loop does not depend on the list staying
  // unchanged during painting.
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(controlArea.children)) child->procPaint();
}

void EffectColorSettingComponent::appendWindowMenu(Window::BaseMenu& menu) {
  Window::BaseMenu options(menu, L"オプション");
  options.insertItem(L"カラーサークルの基準角度", [this] {
    Dialog::InputIntegerDialog dialog(L"カラーサークルの基準角度");
    Dialog::DialogItemInteger* angle = dialog.addInteger(L"基準角度", circleAngle, 0, 360);
    if (!dialog.create(0)) return;
    // The dialog limits the angle to 0..360. The circle's cached picture is dropped so the next
    // paint uses the new angle.
    circleAngle = angle->value;
    circle->invalidatePicture();
    circle->procPaint();
  });
  WindowClientRenderTarget::appendWindowMenu(menu);
}

}  // namespace Component
