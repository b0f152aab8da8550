#pragma once

#include <memory>
#include <string>

namespace Platform {

// The program's one tooltip: a small top-most window without a frame that shows a plain text (tabs and line
// breaks kept, no mnemonics) with its top-left corner at a screen point, never taking the focus. Positions and
// sizes are device pixels. User-interface thread only.
class ToolTipWindow {
 public:
  ToolTipWindow();
  ~ToolTipWindow();
  ToolTipWindow(const ToolTipWindow&) = delete;
  ToolTipWindow& operator=(const ToolTipWindow&) = delete;

  void setText(const std::wstring& text);
  // Places the top-left corner at a screen point (the window is sized to its text).
  void moveTo(int x, int y);
  void show();
  void hide();
  bool isVisible() const;
  // The window's place on the screen.
  int x() const;
  int y() const;
  int width() const;
  int height() const;
  std::wstring text() const;

 private:
  class Label;
  std::unique_ptr<Label> label_;
};

}  // namespace Platform
