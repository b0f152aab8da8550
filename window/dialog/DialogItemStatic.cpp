/*
 * A fixed text line: create shows `text` in a static control, and the item has nothing to submit
 * or refresh.
 */
#include "window/dialog/DialogItemStatic.h"

namespace Dialog {

DialogItemStatic::DialogItemStatic(const wchar_t* label, const std::wstring& text) : DialogItem(label), text(text) {}

void DialogItemStatic::create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
                              Platform::WindowHandle* parent) {
  control = createControl(dialog, Platform::DialogControl::Kind::Static, text, x, y, width, height, parent);
}

}  // namespace Dialog
