/*
 * Switches one control between a clickable Button and an Edit that live in the owner's own
 * ControlArea. Clicking the button calls setEditing(true), which hides the button, loads valueText
 * into the edit with all of it selected and gives it focus. Losing focus calls setEditing(false)
 * and shows the button again. Each keystroke reaches edited(), which opens a change with
 * onChangeBegin once and updates valueText through setText only for text matching valuePattern.
 * setEditing closes the open change with onChangeEnd.
 */
#include "window/control/ButtonInputControl.h"

#include "platform/qt/VirtualKey.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/control/PaintScope.h"

namespace Control {
namespace {

using Key = Platform::VirtualKey;

}  // namespace

ButtonInputControl::Button::Button(ButtonInputControl& owner)
    : ButtonControl(owner.controlArea, 0, 0, 0, 0), owner(owner) {}

void ButtonInputControl::Button::procLeftDown(int, int) { owner.setEditing(true); }

void ButtonInputControl::Button::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  // When either the button or its owner is disabled, the button paints a flat grouping fill and no
  // text.
  if (!enabled || !owner.enabled) {
    fillRectangle(0, 0, w, h, brushes.grouping.get());
    return;
  }
  fillRectangle(0, 0, w, h, hovered ? brushes.buttonBodyHover.get() : brushes.buttonBody.get());
  // The placeholder shows only while valueText is empty. The text is centred: width 80 with text
  // width 30 gives x 25.
  const ControlText text(*owner.textFormat->get(), owner.valueText.empty() ? owner.placeholderText : owner.valueText);
  text.draw(*this, (w - text.width) / 2, (h - text.height) / 2, brushes.text.get());
}

ButtonInputControl::Edit::Edit(ButtonInputControl& owner) : EditControl(owner.controlArea), owner(owner) {}

bool ButtonInputControl::Edit::procKeyDown(int key) {
  // Return and Escape both end editing by dropping focus, which reaches procKillFocus and so
  // setEditing(false). The key is consumed even when the edit is not focused.
  if (key == Key::Return || key == Key::Escape) {
    if (focused) mouseService.changeFocus(nullptr);
    return true;
  }
  return EditControl::procKeyDown(key);
}

void ButtonInputControl::Edit::procKillFocus(Window::WindowMouse* next) {
  EditControl::procKillFocus(next);
  // Any focus loss leaves edit mode, and the pointer goes back to the arrow that procMouseMove had
  // turned into an I-beam.
  owner.setEditing(false);
  mouseService.setCursor(Window::WindowMouseService::Cursor::Arrow);
  mouseService.updateWindowCursor();
}

void ButtonInputControl::Edit::setFocus(bool on) {
  // Gaining focus goes through the owner, so the button is hidden and the value loaded before the
  // edit takes focus.
  if (on) owner.setEditing(true);
  else procKillFocus(nullptr);
}

ButtonInputControl::ButtonInputControl(Window::ControlArea& area, int x, int width)
    : WindowControlRenderTarget(area, x, 0, width, 0),
      textFormat(&fontResource->editControl),
      controlArea(depth, &visibleRect, &fullRect) {
  // The children are placed in controlArea, which is declared before button and edit and so is
  // already built here.
  build();
}

ButtonInputControl::ButtonInputControl(Window::WindowControl& parent, int x, int width)
    : WindowControlRenderTarget(parent, x, 0, width, 0),
      textFormat(&fontResource->editControl),
      controlArea(depth, &visibleRect, &fullRect) {
  build();
}

void ButtonInputControl::build() {
  button = std::make_unique<Button>(*this);
  edit = std::make_unique<Edit>(*this);
  edit->textFormat = textFormat;
  edit->centerHorizontally = true;
  edit->centerVertically = true;
  edit->visible = false;
  // Every text change of the edit, from typing, pasting or deleting, lands in edited().
  edit->onChange = [this](EditControl&) { edited(); };
  controlArea.updateLayout();
}

void ButtonInputControl::edited() {
  if (!changing) {
    changing = true;
    if (onChangeBegin) onChangeBegin(*this);
  }
  // An emptied edit sets the value to fallbackText but leaves the edit's own text empty, since
  // updateEdit is false.
  if (edit->text.empty() && !fallbackText.empty()) setText(fallbackText, false, true);
  // A non-matching text returns without notifying, so valueText keeps its last matching value
  // while the user types.
  if (!std::regex_match(edit->text, valuePattern)) return;
  setText(edit->text, false, true);
}

bool ButtonInputControl::setText(const std::wstring& text, bool updateEdit, bool notify) {
  std::wsmatch match;
  // A match with no first group, or with a group that did not take part, gives an empty value; a
  // non-match gives fallbackText.
  if (std::regex_match(text, match, valuePattern)) valueText = match.size() > 1 && match[1].matched ? match[1].str() : L"";
  else valueText = fallbackText;
  if (updateEdit) {
    edit->text = valueText;
    edit->updateTextLayout();
    edit->updateScroll();
  }
  if (notify && onChange) onChange(*this);
  return true;
}

void ButtonInputControl::setEditing(bool editing) {
  // Any open change is closed before switching, in either direction.
  if (changing) {
    changing = false;
    if (onChangeEnd) onChangeEnd(*this);
  }
  if (editing) {
    button->visible = false;
    edit->visible = true;
    edit->text = valueText;
    edit->updateTextLayout();
    edit->updateScroll();
    edit->selectionStart = 0;
    // The whole text is selected with the caret at its end and the anchor at 0, so typing replaces
    // the old value. updateScroll runs again because the caret moved.
    edit->selectionEnd = edit->textLength;
    edit->caret = edit->textLength;
    edit->anchor = 0;
    edit->updateScroll();
    edit->takeFocus();
  } else {
    button->visible = true;
    edit->visible = false;
    // Focus is released only while the edit holds it.
    if (edit->focused) mouseService.changeFocus(nullptr);
  }
  edit->procPaint();
  button->procPaint();
}

void ButtonInputControl::procPaint() {
  if (!visible) return;
  // The loop runs over a copy of the children list, so a child's paint that changes the list does
  // not disturb it.
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(controlArea.children)) child->procPaint();
}

}  // namespace Control
