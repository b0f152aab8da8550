/*
 * Binds an edit box to one text item of one effect. setTarget, clearTarget and refreshTarget load
 * or drop the item's text. Every change made through the base control reaches applyText by way of
 * onChange, and applyText writes the text back as its own undo step. Tag insertion and the
 * Ctrl+Space menus change `text` directly, then reselect and call applyText themselves. Keys are
 * screened before the base control sees them: Ctrl+Space opens a menu, and the undo and redo keys
 * walk this item's own text history.
 */
#include "component/setting/text/EffectTextSettingControl.h"

#include <algorithm>

#include "component/editor/menu/ListPopupMenu.h"
#include "component/setting/text/TextTag.h"
#include "component/setting/text/TextUndoKey.h"
#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemText.h"
#include "effect/preset/PresetColorDefine.h"
#include "media/draw/FontDefine.h"
#include "media/draw/FontManager.h"
#include "platform/qt/VirtualKey.h"
#include "system/Color.h"
#include "window/WindowMouseService.h"
#include "window/menu/BaseMenu.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

using Key = Platform::VirtualKey;

}  // namespace

// Each entry holds a menu label, the tag to insert and the closing tag to put after a selection.
// An empty closing means the tag goes in alone, even when text is selected.
const std::array<EffectTextSettingControl::Tag, 7> EffectTextSettingControl::kTags = {{
    {L"色変更(&C)", L"<#ffffff>", L"<#>"},
    {L"サイズ変更(&S)", L"<s40>", L"<s>"},
    {L"フォント変更(&F)", L"<@メイリオ>", L"<@>"},
    {L"表示速度変更(&R)", L"<r8>", L"<r>"},
    {L"表示ウェイト(&W)", L"<w2>", L""},
    {L"表示クリア(&E)", L"<c2>", L""},
    {L"座標指定(&P)", L"<p+0,+0>", L""},
}};

EffectTextSettingControl::EffectTextSettingControl(Window::ControlArea& area, int x, int width)
    : EditControl(area, x, width) {
  textFormat = &fontResource->textEdit;
  rightClickMenu = true;
  enabled = false;
  // Every edit goes straight into the item, so there is no separate save step. insertTag changes
  // `text` without passing through here, which is why it calls applyText itself.
  onChange = [this](EditControl&) { applyText(); };
  onKey = [this](EditControl&, int key) { return handleKey(key); };
  updateTextLayout();
  updateScroll();
}

bool EffectTextSettingControl::setTarget(const Target& next) {
  // All three parts must match for the call to do nothing. Targeting the same item again keeps the
  // caret, selection and scroll, which showText would otherwise reset.
  if (next.object == target.object && next.effect == target.effect && next.item == target.item) return false;
  target = next;
  showText(target.item->text);
  return true;
}

bool EffectTextSettingControl::clearTarget() {
  if (!target) return false;
  target.reset();
  // Typing into a box without a target would show text that is stored nowhere.
  if (focused) mouseService.changeFocus(nullptr);
  showText(L"");
  return true;
}

void EffectTextSettingControl::showText(const std::wstring& shown) {
  text = shown;
  // Every position goes back to 0, because positions in the old text mean nothing in the new one.
  caret = anchor = 0;
  selectionStart = selectionEnd = 0;
  scrollX = scrollY = 0;
  updateTextLayout();
  updateScroll();
  // The box is enabled only while there is a target, so an empty box without one takes no input.
  enabled = static_cast<bool>(target);
  procPaint();
}

void EffectTextSettingControl::refreshTarget() {
  if (!target) return;
  const auto& chain = target.object->effects;
  // A layer of -1, or an effect no longer in the object's chain, drops the target; otherwise the
  // item would belong to an effect that is no longer edited.
  if (target.object->layer == -1 || std::find(chain.begin(), chain.end(), target.effect) == chain.end()) {
    clearTarget();
    return;
  }
  text = target.item->text;
  updateTextLayout();
  // Unlike showText, this keeps the selection and anchor and only clamps them to the new length.
  // An undo that shortens the text from 10 to 4 characters turns a selection 6..9 into 4..4.
  selectionStart = std::min(selectionStart, textLength);
  selectionEnd = std::min(selectionEnd, textLength);
  anchor = std::min(anchor, textLength);
  updateScroll();
  procPaint();
}

void EffectTextSettingControl::applyText() {
  if (!target) return;
  // Each call opens its own section and record, which makes every change one undo step. The effect
  // is pushed before the text is replaced, so the record is taken while the item still holds the
  // old text.
  Edit::UpdateSection section = editService().beginUpdateSection();
  section.setObject(target.object);
  Undo::UndoService& undo = editService().getUndoService();
  undo.beginRecord(section);
  undo.pushEffectUndoUpdate(target.effect);
  target.item->text = withLineEndsOf(text, target.item->text);
  // The effect is told after the write and within the same section.
  target.effect->notifyItemEdit(&section, target.object.get(), target.effect, *target.item);
}

void EffectTextSettingControl::select(int from, int to) {
  selectionStart = from;
  selectionEnd = to;
  caret = from;
  anchor = to;
  restartCaret();
  updateScroll();
  updateImePosition();
  procPaint();
  hidePointer();
}

void EffectTextSettingControl::insertTag(const std::wstring& tag, const std::wstring& closing) {
  // The caret is clamped because refreshTarget does not clamp it, so it can lie past the end of a
  // shortened text.
  int at = std::clamp(caret, 0, textLength);
  if (selectionStart < selectionEnd) {
    // The closing tag goes in first, at selectionEnd, so that inserting the opening tag at
    // selectionStart afterwards does not shift it. For example, "abcd" with 1..3 selected becomes
    // "abc<s>d" and then "a<s40>bc<s>d".
    if (!closing.empty()) text.insert(static_cast<size_t>(selectionEnd), closing);
    text.insert(static_cast<size_t>(selectionStart), tag);
    at = selectionStart;
  } else {
    text.insert(static_cast<size_t>(at), tag);
  }
  // The old selection is cleared because its bounds no longer match the longer text; select sets
  // the new one.
  selectionStart = selectionEnd = 0;
  updateTextLayout();
  const int length = static_cast<int>(tag.size());
  // For a tag with a parameter, the selection skips "<" and the letter and stops before ">".
  // "<s40>" inserted at 5 selects 7..9, which is the "40". Plain text from the part menus has no
  // "<", so all of it is selected.
  if (TextTag::hasParameter(tag)) {
    select(at + 2, at + length - 1);
  } else {
    select(at, at + length);
  }
  applyText();
}

bool EffectTextSettingControl::handleKey(int key) {
  // Without a target no key is claimed, and everything is left to the base edit control.
  if (!target) return false;
  if (key == Key::Space && Key::isDown(Key::Control)) {
    showMenu();
    return true;
  }
  return handleTextUndoKey(editService().getUndoService(), *target.item, key);
}

bool EffectTextSettingControl::procChar(char32_t character) {
  // The space character that arrives with Ctrl+Space is reported as handled, so it is not typed
  // once the menu has opened.
  if (character == U' ' && Key::isDown(Key::Control)) return true;
  return EditControl::procChar(character);
}

void EffectTextSettingControl::showMenu() {
  // The part menu takes priority; the full tag menu opens only when the caret is not in a colour
  // or font part.
  if (!showPartMenu()) showTagMenu();
}

void EffectTextSettingControl::showTagMenu() {
  Window::PopupMenu menu;
  for (const Tag& entry : kTags) {
    const std::wstring caption = Window::translateMenuCaption(entry.label) + L"\t" + entry.tag;
    // The entry is captured by value because the menu runs the lambda after this loop has ended.
    menu.insertItem(caption.c_str(), [this, entry] { insertTag(entry.tag, entry.closing); });
  }
  menu.show();
}

bool EffectTextSettingControl::showPartMenu() {
  const std::optional<TextTag::Span> tag = TextTag::findAt(text, caret);
  if (!tag) return false;
  const TextTag::Part part = TextTag::findPart(text, *tag, caret);
  // Only some parts get a menu. In a "#" tag, parts 0 and 1 are colours; in "@", part 0 is a font;
  // in "s", part 1 is a font. For "<s40,Arial>" with the caret in "Arial", the part index is 1, so
  // the font menu opens.
  const bool color = tag->letter == L'#' && part.index <= 1;
  const bool font = (tag->letter == L'@' && part.index == 0) || (tag->letter == L's' && part.index == 1);
  if (!color && !font) return false;
  // The part is selected before the menu opens, so a choice replaces it: deleteSelection removes
  // it, and insertTag puts the new text at the caret, which select left at part.from.
  select(part.from, part.to);
  Window::PopupMenu menu;
  if (color) {
    Menu::insertPresetColorMenu(menu, [this](Effect::PresetColorDefine& preset) {
      const System::ColorRGBA& c = preset.color.color;
      deleteSelection();
      // The preset's RGBA colour is reduced to 24-bit RGB, so its alpha does not reach the tag.
      insertTag(System::toHexString(System::toRGB24(c.r, c.g, c.b)), L"");
    });
  } else {
    Menu::insertFontMenu(
        menu,
        [this](Media::FontDefine& define) {
          deleteSelection();
          insertTag(define.name, L"");
        },
        Media::FontManager::defaultFamily());
  }
  menu.show();
  return true;
}

}  // namespace Component
