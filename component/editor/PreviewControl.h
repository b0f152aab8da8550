#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "component/editor/PreviewView.h"
#include "effect/anchor/AnchorList.h"
#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {
class LayoutControl;
class ScrollBarControl;
}  // namespace Control

namespace Media {
class FrameImage;
}  // namespace Media

namespace Platform {
class DrawBitmap;
}  // namespace Platform

namespace Window {
class BaseMenu;
}  // namespace Window

namespace Component {

class PreviewVideoControl;

// The upper part of the preview window: the last frame as a bitmap, fitted to the area or at a fixed zoom, with a
// horizontal and a vertical scroll bar that show only while the zoomed picture is larger than the area, over the
// picture pane that also shows and edits the anchors. A zoom or scroll change only repaints; nothing renders.
class PreviewControl : public Window::WindowControlRenderTarget {
 public:
  // The anchors a render worker hands over with a frame, taken by the user-interface thread with the frame.
  struct PendingAnchors {
    std::mutex mutex;
    Anchor::AnchorList list;
    bool updated = false;
  };

  // zoom: the window's "DisplayZoom" (percent; below 1 fits the picture to the area).
  PreviewControl(Window::ControlArea& area, int* zoom, int x, int y, int w, int h);
  ~PreviewControl() override;

  // The picture's rectangle in pane coordinates; shows, hides or re-ranges the scroll bars to match.
  DisplayRect getDisplayRect();
  void setScrollRange(bool shown, int32_t contentWidth, int32_t contentHeight);
  void setScrollPosition(int32_t x, int32_t y);
  // Installs a newly rendered frame and its anchors.
  void takeFrame(Media::FrameImage& frame, PendingAnchors& pending);
  // Installs a frame the player presents: the picture alone, without anchors (none are shown or hit while the
  // scene plays).
  void showPresentedFrame(Media::FrameImage& frame);
  // Appends the "PreviewZoom" list as radio items, the current zoom checked.
  void insertZoomMenu(Window::BaseMenu& menu);
  // The usable "PreviewZoom" entries, in list order; empty without the settings service.
  static std::vector<int32_t> zoomList();
  // Stores a zoom and repaints; nothing is rendered again.
  void setZoom(int32_t value);
  // The zoom shown in percent: the stored one, or for fit the zoom that fits the picture into the area.
  int32_t shownPercent() const;
  // The picture's size in pixels; 0 x 0 before the first frame.
  uint32_t pictureWidth() const;
  uint32_t pictureHeight() const;

  void procPaint() override;
  void procMove() override;

  int* zoom;
  std::shared_ptr<Platform::DrawBitmap> bitmap;
  // Counts the pictures the bitmap has held.
  uint64_t bitmapGeneration = 0;
  bool scrollShown = true;
  int scrollBarSize;
  Window::ControlArea children;
  std::unique_ptr<Control::LayoutControl> layout;
  std::unique_ptr<PreviewVideoControl> pane;
  std::unique_ptr<Control::ScrollBarControl> horizontalBar;
  std::unique_ptr<Control::ScrollBarControl> verticalBar;

 private:
  // The frame's pixels as the bitmap, opaque (the frame's alpha is not shown); the old bitmap stays when the
  // frame has no picture.
  void setBitmap(Media::FrameImage& frame);
  // Sets both bars' visible ranges to the pane's size, each centred at a ratio of its range.
  void fitBars(float ratioX, float ratioY);
  void lay(Window::WindowControl& control, int x, int y, int w, int h);
};

}  // namespace Component
