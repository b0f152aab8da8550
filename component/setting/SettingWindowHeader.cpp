/*
 * Builds and paints the title strip of a setting window. The constructor places the icon, the
 * title text and a right-hand button box holding the close button, and addBitmapButton fills
 * further slots of that box. procPaint draws the background, then the icon, the title and each
 * button. Layout is redone through controlArea whenever a button is added or the strip moves.
 */
#include "component/setting/SettingWindowHeader.h"

#include "window/StyleBrushSet.h"
#include "window/WindowClient.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/BitmapButtonControl.h"
#include "window/control/IconButtonControl.h"
#include "window/control/LayoutControl.h"
#include "window/control/PaintScope.h"
#include "window/control/TextControl.h"

namespace Component {

SettingWindowHeader::SettingWindowHeader(Window::ControlArea& area, Window::WindowClient& window, int height,
                                         Window::IconBitmapSet::Index iconIndex, int slots)
    : WindowControlRenderTarget(area, 0, 0, 0, height),
      window(window),
      controlArea(depth, &visibleRect, &fullRect),
      height_(height) {
  // The icon is inset by 2 on each side, so a height of 24 gives a 20-pixel square.
  icon = std::make_unique<Control::BitmapButtonControl>(controlArea, 2, 2, height - 4, height - 4);
  icon->bitmap = windowService.icons.get(iconIndex);
  titleText = std::make_unique<Control::TextControl>(controlArea, height + 2, 0, -slots * height, 0, L"", 2);
  buttonBox = std::make_unique<Control::LayoutControl>(controlArea, -slots * height, 2, slots * height, -2);
  mouseService.unregisterMouse(buttonBox.get());
  // The close button takes the last slot: with slots 3 and height 24 it sits at x = 2*24 + 2 = 50
  // inside the box.
  auto close = std::make_unique<Control::IconButtonControl>(*buttonBox, (slots - 1) * height + 2, height - 4,
                                                            Control::IconCloseShape, false);
  close->onClick = [this](Control::ButtonControl&) {
    // Only hides the window; a window that is already hidden is left alone, so this never shows
    // it.
    if (!this->window.isHidden()) this->window.toggleVisible();
  };
  buttons.push_back(std::move(close));
  controlArea.updateLayout();
}

SettingWindowHeader::~SettingWindowHeader() = default;

Control::BitmapButtonControl& SettingWindowHeader::addBitmapButton(int slot, Window::IconBitmapSet::Index iconIndex,
                                                                    const wchar_t* toolTip) {
  // Slot 1 at height 24 starts at 26; the slots run 0..slots-2, because the last one is the close
  // button's.
  auto button = std::make_unique<Control::BitmapButtonControl>(*buttonBox, slot * height_ + 2, 0, height_ - 4, 0);
  button->bitmap = windowService.icons.get(iconIndex);
  button->toolTip = toolTip;
  // The reference stays valid after the move, because the vector owns only the pointer and growing
  // it does not move the button.
  Control::BitmapButtonControl& made = *button;
  buttons.push_back(std::move(button));
  // Relaid so the new button has its place before the next paint.
  controlArea.updateLayout();
  return made;
}

void SettingWindowHeader::setTitle(const std::wstring& text, bool enabled) {
  titleText->text = text;
  titleText->textBrush = enabled ? brushes.text.get() : brushes.textDisable.get();
  procPaint();
}

const std::wstring& SettingWindowHeader::title() const { return titleText->text; }

void SettingWindowHeader::procLeftDown(int, int) {
  if (onTitleClick) onTitleClick();
}

void SettingWindowHeader::procMouseEnter() {
  // Only the background depends on hover, so without highlighting there is nothing to redraw.
  if (highlightOnHover) procPaint();
}

void SettingWindowHeader::procMouseLeave() {
  if (highlightOnHover) procPaint();
}

void SettingWindowHeader::procMove() { controlArea.updateLayout(); }

void SettingWindowHeader::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  Platform::DrawBrush* background =
      highlightOnHover && hovered ? brushes.groupingSelect.get() : brushes.grouping.get();
  fillRectangle(0, 0, fullRect.width, fullRect.height, background);
  icon->procPaint();
  titleText->procPaint();
  for (const std::unique_ptr<Control::ButtonControl>& button : buttons) {
    // Both button types carry their own backgroundBrush, so each is matched by type before it
    // paints; other ButtonControl kinds keep their own brush.
    if (auto* bitmap = dynamic_cast<Control::BitmapButtonControl*>(button.get())) bitmap->backgroundBrush = background;
    if (auto* glyph = dynamic_cast<Control::IconButtonControl*>(button.get())) glyph->backgroundBrush = background;
    button->procPaint();
  }
}

}  // namespace Component
