/*
 * Builds a colour item's row from left to right: label button, hex input, eyedropper, swatch and
 * decimal readout. Typed hex text is a continuous edit. Its begin opens one undo step recording
 * this effect and the matching effects, each change writes without a step of its own, and its end
 * commits. Picked and preset colours go through setColor as one undo step on the target object
 * only. Each path ends in updateValue, which repaints the text, swatch and readout from the item.
 */
#include "component/setting/item/EffectItemColorControl.h"

#include "component/editor/menu/ListPopupMenu.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/color/EffectColorSettingComponent.h"
#include "edit/Object.h"
#include "effect/preset/PresetColorDefine.h"
#include "platform/qt/DrawBrush.h"
#include "system/Color.h"
#include "system/Format.h"
#include "system/TranslateService.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/StyleMetrics.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

using Translate::TranslateService;

std::wstring message(const wchar_t* text) { return TranslateService::translate(TranslateService::Kind::Message, text); }

// Zeroes the channels as well as setting the flag, so a no-colour item holds no leftover colour.
void setNoColor(Effect::EffectItemColor& item) {
  item.red = item.green = item.blue = 0;
  item.noColor = true;
}

}  // namespace

EffectItemColorControl::EffectItemColorControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                               Effect::EffectItem& item)
    : EffectItemControl(area, std::move(effect), item, Window::StyleMetrics::settingItemRowHeight) {
  const int h = Window::StyleMetrics::settingItemHeight;
  label = std::make_unique<Control::TextIconButtonControl>(*layoutControl, headerWidth, itemLabel(*this->item));
  label->iconBitmap = windowService.icons.get(Window::IconBitmapSet::RgbCircles);
  label->iconToolTip = L"色を編集";
  label->onClick = [this](Control::ButtonControl&) { showPresetMenu(); };
  label->onIconClick = [this](Control::TextIconButtonControl&) {
    // When the colour window service is absent the icon click does nothing.
    if (EffectColorSettingComponent* window = System::Service<EffectColorSettingComponent>::get())
      window->setTargetItem({targetObject(), this->effect, this->item});
  };

  // Layout example: headerWidth 100, marginWidth 4 and h 20 put the hex input at 104 (width 100),
  // pick at 206, swatch at 230 and the readout at 254.
  const int hexX = headerWidth + marginWidth;
  hex = std::make_unique<Control::ButtonInputControl>(*layoutControl, hexX, headerWidth);
  // Hexadecimal digits only: a letter past "f" would be read as the end of a channel's digits.
  hex->valuePattern = std::wregex(L"^([0-9a-fA-F]{6}|)$");
  // valuePattern accepts exactly six digits or nothing, while inputPattern filters each typed
  // character.
  hex->edit->inputPattern = std::wregex(L"[0-9a-fA-F]");
  if (this->item->kind == Effect::EffectItem::kColorOrNone) hex->placeholderText = message(L"未指定");
  hex->edit->setGroup(takeFocusGroup());
  hex->onChangeBegin = [this](Control::ButtonInputControl&) { beginEdit(); };
  hex->onChange = [this](Control::ButtonInputControl& input) { commitText(input.valueText); };
  hex->onChangeEnd = [this](Control::ButtonInputControl&) { endEdit(); };

  const int pickX = hexX + headerWidth + 2;
  pick = std::make_unique<Control::BitmapButtonControl>(*layoutControl, pickX, 0, h, 0);
  pick->bitmap = windowService.icons.get(Window::IconBitmapSet::Eyedropper);
  pick->toolTip = L"画面上から色を取得";
  pick->onClick = [this](Control::ButtonControl&) { startPick(); };

  const int swatchX = pickX + h + marginWidth;
  swatch = std::make_unique<Control::RectControl>(*layoutControl, swatchX, 0, h, 0);
  // The swatch is display only; leaving it out of mouse handling lets presses fall to the row.
  mouseService.unregisterMouse(swatch.get());
  swatch->onPaint = [this](Control::RectControl& rect) { paintSwatch(rect); };
  rgbText = std::make_unique<Control::TextControl>(*layoutControl, swatchX + h + marginWidth, 0, 0, 0, L"", 0);
  // Lays out the children before updateValue paints them.
  innerArea.updateLayout();
  updateValue();
}

void EffectItemColorControl::beginEdit() {
  beginContinuousEdit([this](Undo::UndoService& undo) {
    undo.pushEffectUndoUpdate(effect);
    // The matching effects are recorded too, because each change below also writes to them.
    pushSameEffectsUndo(undo);
  });
}

void EffectItemColorControl::commitText(const std::wstring& text) {
  runEdit(false, [&](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>&) {
    // Only kColorOrNone treats empty text as no colour; any other text must parse or the write is
    // skipped.
    if (item->kind == Effect::EffectItem::kColorOrNone && text.empty()) {
      setNoColor(*item);
    } else {
      System::ColorRGB24 bytes;
      // On a parse failure nothing is written, refreshColor stays unset and the other objects are
      // untouched.
      if (!System::parseRGB24(text, bytes)) return;
      item->setColor(bytes[0], bytes[1], bytes[2]);
    }
    // The colour window follows its target at the section's end, whichever object it shows.
    section.refreshColor = true;
    // Copies from the target's item after its write, so no colour and a colour spread the same
    // way.
    forEachSameItem(false, [this](Effect::EffectItemColor& other) {
      if (item->noColor) {
        setNoColor(other);
      } else {
        other.setColor(item->red, item->green, item->blue);
      }
    });
  });
  // Runs even when nothing was written, so the shown text returns to the item's value.
  updateValue();
}

void EffectItemColorControl::endEdit() {
  endContinuousEdit();
  updateValue();
}

void EffectItemColorControl::startPick() {
  // While set, the readout shows the pick prompt instead of the channels.
  pickMode = true;
  mouseService.startColorPick(this);
  updateValue();
}

void EffectItemColorControl::procPickColor(const uint8_t* rgb) {
  // Cleared before setColor so the updateValue it ends with shows the channels again.
  pickMode = false;
  setColor(rgb);
}

void EffectItemColorControl::setColor(const uint8_t* rgb) {
  // A null rgb writes nothing but still refreshes the display, which also clears the pick prompt.
  if (rgb) {
    runEdit(true, [&](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>&) {
      // Marks both the setting and colour windows for refresh when the section ends.
      section.refreshSetting = true;
      section.refreshColor = true;
      undo().pushEffectUndoUpdate(effect);
      item->setColor(rgb[0], rgb[1], rgb[2]);
    });
  }
  updateValue();
}

void EffectItemColorControl::showPresetMenu() {
  Window::PopupMenu menu;
  // The menu may outlive a rebuild of the block: the effect stays alive with it.
  Menu::insertPresetColorMenu(menu, [this, keep = effect](Effect::PresetColorDefine& preset) {
    const System::ColorRGBA& c = preset.color.color;
    // Converts the preset's colour channels to bytes for setColor.
    const System::ColorRGB24 bytes = System::toRGB24(c.r, c.g, c.b);
    setColor(bytes.data());
  });
  menu.show();
}

void EffectItemColorControl::paintSwatch(Control::RectControl& rect) {
  const int w = rect.fullRect.width, h = rect.fullRect.height;
  // No colour: only a grey frame with an empty inside.
  if (item->noColor) {
    Platform::SolidColorBrush frame({0.66f, 0.66f, 0.66f, 1.0f});
    rect.drawRectangle(0, 0, w, h, &frame, 1, nullptr);
    return;
  }
  const float r = item->red / 255.0f, g = item->green / 255.0f, b = item->blue / 255.0f;
  Platform::SolidColorBrush fill({r, g, b, 1.0f});
  // The fill is inset by one pixel so the frame, grey chosen by contrastGrey against the fill,
  // stays visible.
  rect.fillRectangle(1, 1, w - 1, h - 1, &fill);
  const float grey = System::contrastGrey(r, g, b);
  Platform::SolidColorBrush frame({grey, grey, grey, 1.0f});
  rect.drawRectangle(0, 0, w, h, &frame, 1, nullptr);
}

void EffectItemColorControl::updateValue() {
  // No colour gives empty text, which a kColorOrNone input shows as its placeholder.
  const std::wstring text = item->noColor ? L"" : System::toHexString({item->red, item->green, item->blue});
  hex->setText(text, !hex->isEditing(), false);
  if (pickMode) {
    rgbText->text = message(L"マウスクリックで色を取得");
  } else {
    rgbText->text = item->noColor ? L"" : System::format(L"%d,%d,%d", item->red, item->green, item->blue);
  }
  hex->procPaint();
  swatch->procPaint();
  rgbText->procPaint();
}

}  // namespace Component
