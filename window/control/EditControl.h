#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "window/WindowControlRenderTarget.h"
#include "window/control/ControlResource.h"
#include "window/control/ControlTimer.h"
#include "window/control/EditFocusGroup.h"

namespace Platform {
class DrawBrush;
class TextHitTest;
class TextLayout;
struct HitTestMetrics;
}  // namespace Platform

namespace Window {
class PopupMenu;
}

namespace Control {

class EditScrollBarControl;

// The editor's own text edit box, drawn into the main window like every control: one text with caret,
// selection, scrolling, hit testing, the editing keys, the clipboard, a context menu and input-method
// composition. The text area is the control inset by 4 pixels; the caret is 1 pixel wide. Owners may write
// `text` directly and then call updateTextLayout and updateScroll (and usually procPaint).
class EditControl : public Window::WindowControlRenderTarget, public EditFocusGroup {
 public:
  // Layout 0, 0, 0, 0.
  explicit EditControl(Window::ControlArea& area);
  // Layout x, 0, width, 0.
  EditControl(Window::WindowControl& parent, int x, int width);
  EditControl(Window::ControlArea& area, int x, int width);
  ~EditControl() override;

  // Line breaks become line feeds; the caret is clamped; the layout and its measures are made again.
  void updateTextLayout();

  // The box holds line feeds only. An owner that shows a stored text compares and writes it through these, so
  // that the text keeps its own line ends.
  // Every CR LF and every lone CR as a line feed.
  static std::wstring toLineFeeds(const std::wstring& text);
  // Text of line feeds with each written as the line end that `like` uses: its first one, CR LF, CR or LF (a
  // text without one takes line feeds).
  static std::wstring withLineEndsOf(const std::wstring& text, const std::wstring& like);
  // Keeps the caret in view with a margin (or centres a short text) and calls onScroll.
  void updateScroll();
  void updateImePosition();
  // The text position at a point of the control.
  int getTextPosition(int x, int y);
  void deleteRange(int from, int to);
  void insertText(const std::wstring& inserted);
  void editCursorUp(int lines);
  void editCursorDown(int lines);
  // The index of the next line feed at or after index, or the text length.
  int lineEnd(int index) const;
  void selectWord(int index);
  // The common tail of every edit: caret shown, selection cleared, view and input method updated, repaint,
  // pointer hidden while typing, onChange.
  void finishEdit();
  void drawCursor(bool show);
  void drawSelectRange();
  // Fills the context menu; subclasses add items.
  virtual void fillContextMenu(Window::PopupMenu& menu);

  // Taking the focus: the caret shows and blinks, the box takes the wheel and right presses as configured, and
  // becomes the mouse service's focus element. The selection stays.
  void takeFocus();

  // EditFocusGroup
  void setFocus(bool on) override;
  bool canFocus() override { return visible && enabled; }

  void procMouseMove(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procLeftDown(int x, int y) override;
  void procRightDown(int x, int y) override;
  void procWheel(int x, int y, int delta) override;
  bool acceptWheel() override { return true; }
  bool procKeyDown(int key) override;
  bool procChar(char32_t character) override;
  void procText(const std::wstring& text) override;
  void procKillFocus(Window::WindowMouse* next) override;
  bool procFocusIme(bool& imeAssociated) override;
  void procPaint() override;

  ControlResource::Ref fontResource;
  Resource::TextFormat* textFormat;
  int selectionStart = 0;
  int selectionEnd = 0;
  int scrollX = 0;
  int scrollY = 0;
  std::wstring text;
  int caret = 0;
  int anchor = 0;
  int textLength = 0;
  int textWidth = 0;
  int textHeight = 0;
  int hitTestCapacity = 0;
  bool centerHorizontally = false;
  bool centerVertically = false;
  ControlTimer caretTimer;
  bool caretVisible = false;
  bool rightClickMenu = false;
  EditScrollBarControl* scrollBar = nullptr;
  std::shared_ptr<Platform::TextLayout> layout;
  Platform::DrawBrush* backgroundBrush;
  std::function<void(EditControl&)> onChange;
  std::function<void(EditControl&)> onScroll;
  std::function<bool(EditControl&, int key)> onKey;
  std::optional<std::wregex> inputPattern;

 protected:
  // The width and height the scroll rules use, and the text area inside them.
  int viewWidth() const { return visibleRect.width; }
  int viewHeight() const { return visibleRect.height; }
  float fontSize();
  Platform::HitTestMetrics caretBox();
  void selectTo(int position);
  void deleteSelection();
  void hidePointer();
  // Shows the caret and starts its blinking anew.
  void restartCaret();
  void clampScroll(int mx, int my);

  std::unique_ptr<Platform::TextHitTest> hitTest_;
};

}  // namespace Control
