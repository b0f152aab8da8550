/*
 * Ties each element's life to the mouse service's registry and splits committed text into
 * characters for procChar.
 */
#include "window/WindowMouse.h"

#include "window/WindowMouseService.h"

namespace Window {

// service_ is declared before mouseService, so it is set before being dereferenced here.
WindowMouse::WindowMouse(const Rect* rect, int32_t depth) : mouseService(*service_), rect(rect), depth(depth) {
  mouseService.registerMouse(this);
}

WindowMouse::~WindowMouse() { mouseService.unregisterMouse(this); }

void WindowMouse::procText(const std::wstring& text) {
  for (wchar_t character : text) procChar(static_cast<char32_t>(character));
}

}  // namespace Window
