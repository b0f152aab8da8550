/*
 * Implements a text edit whose text is held with LF line ends only. Each change goes through
 * updateTextLayout, which rebuilds the layout and hit-test object that the caret, selection,
 * scrolling and painting all read. The mouse, key and character handlers move the caret and
 * selection, then call updateScroll, updateImePosition and procPaint. Each text change from
 * procChar and procText ends in finishEdit, which also fires onChange. The caret blinks through
 * caretTimer while focused, and Tab moves focus around the shared members group.
 */
#include "window/control/EditControl.h"

#include <algorithm>
#include <cmath>

#include "media/draw/TextLayout.h"
#include "platform/qt/DrawSurface.h"
#include "platform/qt/NativeWindow.h"
#include "platform/qt/TextHitTest.h"
#include "platform/qt/TextLayout.h"
#include "platform/qt/VirtualKey.h"
#include "system/Clipboard.h"
#include "system/SettingService.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/menu/PopupMenu.h"
#include "window/control/EditScrollBarControl.h"
#include "window/control/PaintScope.h"

namespace Control {
namespace {

using Key = Platform::VirtualKey;
using Cursor = Window::WindowMouseService::Cursor;

// Padding in pixels between the border and the text on every side.
constexpr int kInset = 4;
// The key code taken as Insert in procKeyDown.
constexpr int kInsert = 0x2D;

int caretBlinkTime() {
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  // Without the settings service, a default-constructed InputMetrics supplies the blink time.
  return settings ? settings->metrics().caretBlinkTime : Setting::InputMetrics().caretBlinkTime;
}

bool isSeparator(wchar_t c) {
  // Word boundaries for selectWord, including line feed and tab.
  static const std::wstring separators = L" ,(){}[]=+-/*<>#|\"\n\t";
  return separators.find(c) != std::wstring::npos;
}

// Sizes under 9 leave no inner space: 30 gives 22, but 8 gives 0.
int innerSize(int size) { return size >= 9 ? size - 2 * kInset : 0; }

}  // namespace

EditControl::EditControl(Window::ControlArea& area)
    : WindowControlRenderTarget(area, 0, 0, 0, 0),
      textFormat(&fontResource->editControl),
      backgroundBrush(brushes.background.get()) {
  updateTextLayout();
  updateScroll();
}

EditControl::EditControl(Window::WindowControl& parent, int x, int width)
    : WindowControlRenderTarget(parent, x, 0, width, 0),
      textFormat(&fontResource->editControl),
      backgroundBrush(brushes.background.get()) {
  updateTextLayout();
  updateScroll();
}

EditControl::EditControl(Window::ControlArea& area, int x, int width)
    : WindowControlRenderTarget(area, x, 0, width, 0),
      textFormat(&fontResource->editControl),
      backgroundBrush(brushes.background.get()) {
  updateTextLayout();
  updateScroll();
}

EditControl::~EditControl() { caretTimer.clear(); }

float EditControl::fontSize() { return textFormat->get()->fontSize(); }

std::wstring EditControl::toLineFeeds(const std::wstring& text) {
  // Text with no CR comes back unchanged, with no copy loop.
  if (text.find(L'\r') == std::wstring::npos) return text;
  std::wstring result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\r') {
      result += text[i];
      continue;
    }
    result += L'\n';
    // CRLF becomes one LF and a lone CR also becomes LF: "a\r\nb\rc" gives "a\nb\nc".
    if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
  }
  return result;
}

std::wstring EditControl::withLineEndsOf(const std::wstring& text, const std::wstring& like) {
  const size_t first = like.find_first_of(L"\r\n");
  // The first line break of `like` sets the style; with none, or with LF, the text stays as it is.
  if (first == std::wstring::npos || like[first] == L'\n') return text;
  // CR followed by LF means CRLF; otherwise a lone CR.
  const std::wstring end = first + 1 < like.size() && like[first + 1] == L'\n' ? L"\r\n" : L"\r";
  std::wstring result;
  // The reserve adds one character per LF only when the end is CRLF, since end.size() - 1 is 0 for
  // CR.
  result.reserve(text.size() + (end.size() - 1) * static_cast<size_t>(std::count(text.begin(), text.end(), L'\n')));
  for (wchar_t c : text) {
    if (c == L'\n') result += end;
    else result += c;
  }
  return result;
}

void EditControl::updateTextLayout() {
  // CR is normalized here, so every later index counts in LF-only text.
  if (text.find(L'\r') != std::wstring::npos) text = toLineFeeds(text);
  textLength = static_cast<int>(text.size());
  // The caret is clamped because the text may have shrunk; the anchor and selection are clamped
  // elsewhere or not at all.
  caret = std::clamp(caret, 0, textLength);
  Platform::TextFormat& format = *textFormat->get();
  layout = Resource::TextLayout::create(format, text.c_str(), text.size());
  // The hit test is built with a 65536 x 65536 box, so caret and selection positions do not depend
  // on the control's size.
  hitTest_ = std::make_unique<Platform::TextHitTest>(text, format, 65536.0f, 65536.0f);
  Resource::TextLayout holder;
  holder.resource = layout;
  const Platform::TextMetrics metrics = holder.getMetrics();
  // hitTestCapacity is zero when the metrics give no lines or no reordering depth, and
  // drawSelectRange then draws nothing.
  hitTestCapacity = static_cast<int>(metrics.maxBidiReorderingDepth * metrics.lineCount);
  textWidth = static_cast<int>(std::ceil(metrics.width));
  textHeight = static_cast<int>(std::ceil(metrics.height));
}

Platform::HitTestMetrics EditControl::caretBox() {
  // A negative caret is taken as position 0.
  return hitTest_->hitTestTextPosition(static_cast<uint32_t>(std::max(caret, 0)), false);
}

void EditControl::clampScroll(int mx, int my) {
  const int iw = innerSize(viewWidth()), ih = innerSize(viewHeight());
  // Order matters: negatives are raised to 0 first, centring may then make them negative again,
  // and the upper limit comes last.
  scrollX = std::max(scrollX, 0);
  scrollY = std::max(scrollY, 0);
  // With centring on and text that fits, scroll goes negative to centre it: text 40, margin 0 and
  // inner 100 give scrollX -30.
  if (centerHorizontally && textWidth + mx / 2 < iw) scrollX = (textWidth - iw) / 2;
  if (centerVertically && textHeight + my / 2 < ih) scrollY = (textHeight - ih) / 2;
  // The upper limit lets the text's end sit half a margin inside the view.
  scrollX = std::min(scrollX, std::max(0, textWidth + mx / 2 - iw));
  scrollY = std::min(scrollY, std::max(0, textHeight + my / 2 - ih));
}

void EditControl::updateScroll() {
  const Platform::HitTestMetrics box = caretBox();
  const int w = viewWidth(), h = viewHeight();
  const int f = static_cast<int>(std::ceil(fontSize()));
  // Margins keep the caret off the edges: at most a quarter of the view, two font sizes across and
  // one down. Width 200 with font 12 gives mx 24.
  const int mx = std::min(w / 4, 2 * f), my = std::min(h / 4, f);
  const int iw = innerSize(w), ih = innerSize(h);
  // Scrolling right just enough keeps the caret's right edge a margin inside. The next line then
  // scrolls left to keep its left edge a margin in, and that one wins when both cannot hold.
  scrollX = std::max(scrollX, static_cast<int>(std::floor(box.left + box.width)) + mx - iw);
  scrollX = std::min(scrollX, static_cast<int>(std::floor(box.left)) - mx);
  scrollY = std::max(scrollY, static_cast<int>(std::floor(box.top + box.height)) + my - ih);
  scrollY = std::min(scrollY, static_cast<int>(std::floor(box.top)) - my);
  clampScroll(mx, my);
  if (onScroll) onScroll(*this);
}

void EditControl::updateImePosition() {
  // The input-method area moves only while this control holds the service's focus and the input
  // method is associated.
  if (!focused || mouseService.focusElement() != this || !mouseService.imeAssociated()) return;
  Platform::NativeWindow* window = mouseService.window();
  if (!window) return;
  const Platform::HitTestMetrics box = caretBox();
  const int x = fullRect.left + static_cast<int>(std::lround(box.left)) - scrollX + kInset;
  // The caret box goes from text to window coordinates: scroll is removed, then kInset and one
  // more pixel down are added.
  const int y = fullRect.top + static_cast<int>(std::lround(box.top)) - scrollY + kInset + 1;
  window->setInputMethodArea(x, y, 1, static_cast<int>(std::ceil(box.height)));
}

int EditControl::getTextPosition(int x, int y) {
  bool trailing = false, inside = false;
  // The reverse conversion: scroll is added back and the inset removed.
  const Platform::HitTestMetrics hit = hitTest_->hitTestPoint(static_cast<float>(x + scrollX - kInset),
                                                              static_cast<float>(y + scrollY - kInset), &trailing,
                                                              &inside);
  int position = static_cast<int>(hit.textPosition);
  // A hit on a character's trailing half puts the caret after it.
  if (trailing && position < textLength) ++position;
  return position;
}

void EditControl::deleteRange(int from, int to) {
  from = std::clamp(from, 0, textLength);
  // `to` is clamped to at least `from`, so reversed arguments delete nothing.
  to = std::clamp(to, from, textLength);
  const int n = to - from;
  if (n <= 0) return;
  // A caret inside the deleted range moves to its start, and one after it moves left by the count:
  // caret 7 with 2..5 deleted gives 4.
  if (caret > from) caret = std::max(caret - n, from);
  text.erase(static_cast<size_t>(from), static_cast<size_t>(n));
  updateTextLayout();
}

void EditControl::insertText(const std::wstring& inserted) {
  std::wstring accepted;
  // With inputPattern set, only the matching substrings are kept, joined: a single-digit pattern
  // turns "a1b2" into "12". When nothing matches, nothing is inserted.
  if (inputPattern) {
    for (auto it = std::wsregex_iterator(inserted.begin(), inserted.end(), *inputPattern);
         it != std::wsregex_iterator(); ++it)
      accepted += it->str();
    if (accepted.empty()) return;
  } else {
    accepted = inserted;
  }
  text.insert(static_cast<size_t>(std::clamp(caret, 0, static_cast<int>(text.size()))), accepted);
  caret += static_cast<int>(accepted.size());
  updateTextLayout();
}

int EditControl::lineEnd(int index) const {
  if (index < 0) index = 0;
  // Finds the first LF at or after index, else textLength; an index past the end gives textLength.
  if (index >= textLength) return textLength;
  const size_t found = text.find(L'\n', static_cast<size_t>(index));
  return found == std::wstring::npos ? textLength : static_cast<int>(found);
}

void EditControl::editCursorUp(int lines) {
  const Platform::HitTestMetrics box = caretBox();
  // The target point is half a line above the caret top, plus one line height per extra line: top
  // 40, height 20 and 1 line give 30.
  const float target = box.top - box.height * 0.5f - static_cast<float>(lines - 1) * box.height;
  bool trailing = false, inside = false;
  const Platform::HitTestMetrics hit = hitTest_->hitTestPoint(box.left, target, &trailing, &inside);
  // A hit starting below the target means there is no line above, so the caret stays.
  if (hit.top > target) return;
  caret = std::clamp(static_cast<int>(hit.textPosition) + (trailing ? 1 : 0), 0, textLength);
}

void EditControl::editCursorDown(int lines) {
  const Platform::HitTestMetrics box = caretBox();
  const float target = box.top + box.height * 1.5f + static_cast<float>(lines - 1) * box.height;
  bool trailing = false, inside = false;
  const Platform::HitTestMetrics hit = hitTest_->hitTestPoint(box.left, target, &trailing, &inside);
  // Likewise, a target below the hit's line means there is no line there, so the caret stays.
  if (target > hit.top + hit.height) return;
  caret = std::clamp(static_cast<int>(hit.textPosition) + (trailing ? 1 : 0), 0, textLength);
}

void EditControl::selectWord(int index) {
  int start = 0;
  // The word runs from after the previous separator before index up to the next separator at or
  // after it.
  for (int i = std::min(textLength - 1, index - 1); i >= 0; --i) {
    if (isSeparator(text[static_cast<size_t>(i)])) {
      start = i + 1;
      break;
    }
  }
  int end = textLength;
  for (int i = std::max(index, 0); i < textLength; ++i) {
    if (isSeparator(text[static_cast<size_t>(i)])) {
      end = i;
      break;
    }
  }
  // Clicking again on an already selected word widens the selection to the whole line.
  if (selectionStart == std::min(start, end) && selectionEnd == std::max(start, end)) {
    start = 0;
    for (int i = std::min(textLength - 1, index - 1); i >= 0; --i) {
      if (text[static_cast<size_t>(i)] == L'\n') {
        start = i + 1;
        break;
      }
    }
    end = lineEnd(index);
  }
  selectionStart = std::min(start, end);
  selectionEnd = std::max(start, end);
}

void EditControl::selectTo(int position) {
  // The anchor is clamped because the text may have shrunk since it was set.
  anchor = std::clamp(anchor, 0, textLength);
  selectionStart = std::min(anchor, position);
  selectionEnd = std::max(anchor, position);
}

void EditControl::deleteSelection() {
  if (selectionStart == selectionEnd) return;
  deleteRange(selectionStart, selectionEnd);
  // The selection collapses to 0, 0, which every check reads as none; the caret stays where
  // deleteRange put it.
  selectionStart = selectionEnd = 0;
}

void EditControl::hidePointer() {
  mouseService.setCursor(Cursor::Hidden);
  mouseService.updateWindowCursor();
}

void EditControl::finishEdit() {
  anchor = caret;
  selectionStart = selectionEnd = 0;
  // A focused control restarts the blink, so the caret shows at once after an edit.
  if (focused) {
    restartCaret();
  } else {
    caretVisible = true;
  }
  updateScroll();
  updateImePosition();
  procPaint();
  hidePointer();
  // onChange fires after the repaint for every edit, including ones that changed nothing, such as
  // Backspace at position 0.
  if (onChange) onChange(*this);
}

void EditControl::restartCaret() {
  caretVisible = true;
  // Each tick flips visibility and redraws only the caret strip, not the whole control.
  caretTimer.set(caretBlinkTime(), [this] {
    caretVisible = !caretVisible;
    drawCursor(caretVisible);
  });
}

void EditControl::takeFocus() {
  restartCaret();
  // Wheel and right button are turned on only when a scroll bar or menu exists to serve them, and
  // procKillFocus turns them off again.
  if (scrollBar) wheelEnabled = true;
  if (rightClickMenu) rightButtonEnabled = true;
  if (!focused) mouseService.setFocus(this);
}

void EditControl::setFocus(bool on) {
  if (on) {
    takeFocus();
    procPaint();
  } else {
    procKillFocus(nullptr);
  }
}

void EditControl::procKillFocus(Window::WindowMouse*) {
  if (scrollBar) wheelEnabled = false;
  if (rightClickMenu) rightButtonEnabled = false;
  anchor = caret;
  selectionStart = selectionEnd = 0;
  caretTimer.clear();
  procPaint();
}

void EditControl::procMouseMove(int, int) {
  if (focused) mouseService.setCursor(Cursor::IBeam);
}

void EditControl::procLeftDown(int x, int y) {
  takeFocus();
  // dx and dy give how far the visible part is cut at the left and top; adding them turns a
  // visible-rectangle position into a full-control one.
  const int dx = visibleRect.left - fullRect.left, dy = visibleRect.top - fullRect.top;
  // The drag origin is the control's corner, so drags arrive in the control's coordinates.
  mouseService.startCapture(-dx, -dy, Cursor::IBeam);
  caret = getTextPosition(x + dx, y + dy);
  // A double click selects a word (or its line, through selectWord), and Shift extends from the
  // anchor. Otherwise the selection is cleared.
  if (mouseService.doubleClick()) {
    selectWord(caret);
  } else if (Key::isDown(Key::Shift)) {
    selectTo(caret);
  } else {
    anchor = caret;
    selectionStart = selectionEnd = 0;
  }
  updateImePosition();
  procPaint();
}

void EditControl::procMouseDrag(int x, int y) {
  const int w = fullRect.width, h = fullRect.height;
  const int oldX = scrollX, oldY = scrollY;
  // Dragging more than 3 pixels past an edge scrolls by a quarter of the overshoot: x = -20
  // scrolls left by 5.
  if (x < -3) scrollX += x / 4;
  else if (x >= w + 4) scrollX += (x - w) / 4;
  if (y < -3) scrollY += y / 4;
  else if (y >= h + 4) scrollY += (y - h) / 4;
  const int f = static_cast<int>(std::ceil(fontSize()));
  clampScroll(std::min(viewWidth() / 4, 2 * f), std::min(viewHeight() / 4, f));
  if ((scrollX != oldX || scrollY != oldY) && onScroll) onScroll(*this);
  // The caret follows the pointer clamped to the control, so it stops at the visible edge of the
  // text.
  caret = getTextPosition(std::clamp(x, 0, w), std::clamp(y, 0, h));
  selectTo(caret);
  procPaint();
}

void EditControl::procRightDown(int, int) {
  // Marking the press as taken, as ButtonControl::takePress does, keeps a drag from following the
  // menu click.
  if (Window::WindowMouse* pressed = mouseService.pressedElement()) pressed->captured = true;
  Window::PopupMenu menu;
  fillContextMenu(menu);
  menu.show();
}

void EditControl::fillContextMenu(Window::PopupMenu& menu) {
  // With a selection the menu offers the items that send 24 and 3 and the one that sends 127.
  // Without one, the item sending 1 replaces 127, and the one sending 22 is always there.
  const bool selected = selectionStart != selectionEnd;
  // Each item sends the character its key would type.
  if (selected) {
    menu.insertItem(L"切り取り", [this] { procChar(24); });
    menu.insertItem(L"コピー", [this] { procChar(3); });
  }
  menu.insertItem(L"貼り付け", [this] { procChar(22); });
  if (selected) menu.insertItem(L"削除", [this] { procChar(127); });
  else menu.insertItem(L"すべてを選択", [this] { procChar(1); });
}

void EditControl::procWheel(int x, int y, int delta) {
  if (!scrollBar) return;
  // The wheel position is moved from this control's rect to the scroll bar's.
  scrollBar->procWheel(x + rect->left - scrollBar->rect->left, y + rect->top - scrollBar->rect->top, delta);
}

bool EditControl::procKeyDown(int key) {
  // onKey sees each key first, and returning true skips all default handling.
  if (onKey && onKey(*this, key)) return true;
  const bool shift = Key::isDown(Key::Shift), control = Key::isDown(Key::Control);
  const float f = fontSize();
  switch (key) {
    case Key::Prior:
    case Key::Next: {
      // A page is the inner height over the font size, at least 1: height 100 with font 12 gives
      // inner 92, so 7 lines.
      const int pageLines = std::max(1, static_cast<int>(static_cast<float>(innerSize(viewHeight())) /
                                                         std::max(f, 1.0f)));
      if (key == Key::Prior) editCursorUp(pageLines);
      else editCursorDown(pageLines);
      break;
    }
    case Key::End: caret = control ? textLength : lineEnd(caret); break;
    case Key::Home:
      if (control) {
        caret = 0;
      } else {
        int start = 0;
        // Without Control, Home goes to just after the previous LF, the start of the caret's line.
        for (int i = std::min(textLength - 1, caret - 1); i >= 0; --i) {
          if (text[static_cast<size_t>(i)] == L'\n') {
            start = i + 1;
            break;
          }
        }
        caret = start;
      }
      break;
    case Key::Left: caret = std::clamp(caret - 1, 0, textLength); break;
    case Key::Right: caret = std::clamp(caret + 1, 0, textLength); break;
    case Key::Up: editCursorUp(1); break;
    case Key::Down: editCursorDown(1); break;
    case kInsert:
      // Control+Insert copies and Shift+Insert pastes, through the same codes the menu sends.
      if (control) return procChar(3);
      if (shift) return procChar(22);
      return false;
    case Key::Delete:
      // Shift+Delete cuts a selection and otherwise acts as Backspace; any other Delete deletes
      // forward.
      if (shift && !control) return procChar(selectionStart != selectionEnd ? 24 : 8);
      return procChar(127);
    default: return false;
  }
  // Shift extends the selection from the anchor; otherwise the anchor follows the caret.
  if (shift) {
    selectTo(caret);
  } else {
    anchor = caret;
    selectionStart = selectionEnd = 0;
  }
  restartCaret();
  updateScroll();
  updateImePosition();
  procPaint();
  hidePointer();
  return true;
}

bool EditControl::procChar(char32_t c) {
  const bool hasSelection = selectionStart != selectionEnd;
  bool copied = true;
  // Codes 3 and 24 copy only with a selection. copied stays true otherwise, and turns false only
  // when the clipboard write fails.
  if (c < 32 && hasSelection && (c == 3 || c == 24))
    copied = System::Clipboard::setText(
        text.substr(static_cast<size_t>(selectionStart), static_cast<size_t>(selectionEnd - selectionStart)).c_str());
  switch (c) {
    // Code 1 selects everything but leaves the caret in place.
    case 1:
      selectionStart = 0;
      selectionEnd = textLength;
      updateScroll();
      procPaint();
      hidePointer();
      return true;
    case 8:
      if (hasSelection) deleteSelection();
      else if (caret > 0) deleteRange(caret - 1, caret);
      finishEdit();
      return true;
    // With a group, Tab steps forward and Shift+Tab backward, skipping members that cannot focus:
    // 4 members, own 0, backward gives ((0 - 1) % 4 + 4) % 4 = 3. It returns false if no other
    // member can focus or this control is not in the group.
    case 9: {
      if (members) {
        const auto self = std::find(members->begin(), members->end(), static_cast<EditFocusGroup*>(this));
        if (self != members->end()) {
          const int count = static_cast<int>(members->size());
          const int own = static_cast<int>(self - members->begin());
          const int step = Key::isDown(Key::Shift) ? -1 : 1;
          // A copy: focus changes may rebuild the owners' groups.
          const std::shared_ptr<List> group = members;
          for (int i = 1; i < count; ++i) {
            EditFocusGroup* next = (*group)[static_cast<size_t>(((own + step * i) % count + count) % count)];
            if (!next->canFocus()) continue;
            setFocus(false);
            next->setFocus(true);
            return true;
          }
        }
        return false;
      }
      break;  // without a group a tab is typed
    }
    case 22: {
      std::wstring pasted;
      // When the clipboard has no text, the selection is kept and only finishEdit runs.
      if (System::Clipboard::getText(pasted)) {
        deleteSelection();
        insertText(pasted);
      }
      finishEdit();
      return true;
    }
    case 24:
      // A cut whose copy failed keeps the text: the user was told why, and nothing is lost.
      if (copied) deleteSelection();
      finishEdit();
      return true;
    case 127:
      if (hasSelection) deleteSelection();
      else if (Key::isDown(Key::Control)) deleteRange(caret, lineEnd(caret));
      else if (caret < textLength) deleteRange(caret, caret + 1);
      finishEdit();
      return true;
    default:
      // Other control characters are swallowed. 13 is inserted as CR, which updateTextLayout then
      // turns into LF.
      if (c < 32 && c != 13) return true;
      break;
  }
  // The typed character replaces any selection, even when the pattern then rejects it.
  deleteSelection();
  const std::wstring typed(1, static_cast<wchar_t>(c));
  // One character is accepted when the pattern finds a match anywhere in it.
  if (!inputPattern || std::regex_search(typed, *inputPattern)) {
    text.insert(static_cast<size_t>(std::clamp(caret, 0, static_cast<int>(text.size()))), typed);
    ++caret;
    updateTextLayout();
  }
  finishEdit();
  return true;
}

void EditControl::procText(const std::wstring& inserted) {
  deleteSelection();
  insertText(inserted);
  finishEdit();
}

bool EditControl::procFocusIme(bool& imeAssociated) {
  // The input method is enabled once, and the caller's flag remembers it.
  if (!imeAssociated) {
    imeAssociated = true;
    if (Platform::NativeWindow* window = mouseService.window()) window->setInputMethodEnabled(true);
  }
  // The toolkit's input method takes its font from the window; only the position is ours to give.
  if (Platform::NativeWindow* window = mouseService.window()) {
    const Platform::HitTestMetrics box = caretBox();
    window->setInputMethodArea(fullRect.left + static_cast<int>(std::lround(box.left)) - scrollX + kInset,
                               fullRect.top + static_cast<int>(std::lround(box.top)) - scrollY + kInset + 1, 1,
                               static_cast<int>(std::ceil(box.height)));
  }
  return true;
}

void EditControl::drawSelectRange() {
  // With no selection or no lines there is nothing to draw.
  if (selectionStart == selectionEnd || hitTestCapacity <= 0) return;
  const auto boxes = hitTest_->hitTestTextRange(static_cast<uint32_t>(selectionStart),
                                                static_cast<uint32_t>(selectionEnd - selectionStart));
  const float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
  // The boxes are in text coordinates, shifted by the origin that procPaint set.
  for (const Platform::HitTestMetrics& box : boxes)
    target->fillRectangle({ox + box.left, oy + box.top, ox + box.left + box.width, oy + box.top + box.height},
                          *brushes.textSelect.get());
}

void EditControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  fillRectangle(0, 0, w, h, backgroundBrush);
  drawRectangle(0, 0, w, h, focused ? brushes.borderFocus.get() : brushes.border.get(), 2, nullptr);
  {
    // The clip is the control inset by kInset on each side, intersected with the visible part;
    // when empty, no text is drawn.
    const int left = std::max(fullRect.left + kInset, visibleRect.left);
    const int top = std::max(fullRect.top + kInset, visibleRect.top);
    const int right = std::min(fullRect.left + w - kInset, visibleRect.left + visibleRect.width);
    const int bottom = std::min(fullRect.top + h - kInset, visibleRect.top + visibleRect.height);
    if (right > left && bottom > top) {
      DrawScope inner(*this, left, top, right, bottom, true);
      // The origin becomes the text's top-left in window coordinates, moved by the scroll, so
      // scrolled-out text falls outside the clip.
      origin = {fullRect.left - scrollX + kInset, fullRect.top - scrollY + kInset};
      drawSelectRange();
      target->drawTextLayout({static_cast<float>(origin.x), static_cast<float>(origin.y)}, *layout,
                             *brushes.text.get(), true);
    }
  }
  // The caret is drawn last, over the text; drawCursor returns at once when unfocused.
  drawCursor(true);
}

void EditControl::drawCursor(bool show) {
  // The caret is a 1-pixel strip clipped to the visible rectangle; a hidden or collapsed control
  // draws nothing.
  if (!focused || !visible || visibleRect.width <= 0 || visibleRect.height <= 0) return;
  const Platform::HitTestMetrics box = caretBox();
  const int x = fullRect.left + static_cast<int>(std::floor(box.left)) - scrollX + kInset;
  const int y = fullRect.top + static_cast<int>(std::floor(box.top)) - scrollY + kInset;
  const int bottom = fullRect.top + static_cast<int>(std::floor(box.top + box.height)) - scrollY + kInset;
  const int left = std::max(x, visibleRect.left), top = std::max(y, visibleRect.top);
  const int right = std::min(x + 1, visibleRect.left + visibleRect.width);
  const int clipBottom = std::min(bottom, visibleRect.top + visibleRect.height);
  if (right <= left || clipBottom <= top) return;
  DrawScope scope(*this, left, top, right, clipBottom, true);
  // The origin is zeroed so fillRectangle takes the window coordinates computed above directly.
  origin = {0, 0};
  if (show) {
    fillRectangle(left, top, right, clipBottom, brushes.text.get());
  } else {
    // Hiding the caret repaints only the strip, background then text, inside its clip, rather than
    // the whole control.
    fillRectangle(left, top, right, clipBottom, backgroundBrush);
    target->drawTextLayout({static_cast<float>(fullRect.left - scrollX + kInset),
                            static_cast<float>(fullRect.top - scrollY + kInset)},
                           *layout, *brushes.text.get(), true);
  }
}

}  // namespace Control
