#pragma once

#include <string>

#include "media/draw/RenderTarget.h"
#include "media/draw/TextFormat.h"

namespace Window {

class StyleBrushSet;
class WindowService;

// The strip at the bottom of the main window: two status texts, or a progress message with a bar. Drawn into
// the main window's back buffer with the shared draw levels; owned by the window service.
class FooterBar : public Media::RenderTarget {
 public:
  explicit FooterBar(WindowService& service);

  // A null text leaves that side as it is; a change redraws the footer.
  void setText(const wchar_t* left, const wchar_t* right);
  // A progress message (looked up in the "Message" table; a detail follows after a blank) shown in place of the
  // left text, with a bar for progress > 0. The cursor is the wait cursor while a message shows. An empty
  // message restores the normal footer and the arrow.
  void setProgress(const wchar_t* message, const wchar_t* detail, float progress);
  // A progress message for a wait that is about to block the user-interface thread: shown with the wait cursor
  // and brought to the screen at once, since nothing paints until the wait ends. Returns false and changes
  // nothing while another message shows (its text stays, its wait cursor is on already).
  bool showBlockingWait(const wchar_t* message, const wchar_t* detail);
  void draw();

  const std::wstring& leftText() const { return left_; }
  const std::wstring& rightText() const { return right_; }
  const std::wstring& progressMessage() const { return message_; }
  float progress() const { return progress_; }

 private:
  WindowService& service_;
  StyleBrushSet& brushes_;
  // The style's "Font" entry "Footer": a size, optionally "," and a family.
  Resource::TextFormat format_;
  std::wstring left_;
  std::wstring right_;
  std::wstring message_;
  float progress_ = 0.0f;
};

}  // namespace Window
