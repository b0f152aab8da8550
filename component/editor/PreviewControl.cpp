/*
 * Shows the latest rendered frame in a scrollable, zoomable pane. Frames arrive through takeFrame
 * or showPresentedFrame, which copy the pixels into a reusable opaque bitmap and hand the anchor
 * list to the video pane. When the pane paints, getDisplayRect decides where the picture goes, and
 * that same call shows, hides or resizes the two scroll bars. Scrolling goes through
 * setScrollPosition, which clamps each bar and repaints the pane once. The zoom value is read and
 * written through a pointer given at construction, and the bars keep their centre ratio across
 * resizes and content changes.
 */
#include "component/editor/PreviewControl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "component/editor/PreviewVideoControl.h"
#include "media/gpu/FrameImage.h"
#include "platform/qt/DrawBitmap.h"
#include "system/Format.h"
#include "system/SettingService.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/StyleMetrics.h"
#include "window/control/LayoutControl.h"
#include "window/control/PaintScope.h"
#include "window/control/ScrollBarControl.h"
#include "window/menu/BaseMenu.h"

namespace Component {
namespace {

// Only these two pixel formats are copied; setBitmap ignores a frame in any other format.
constexpr int kFormatRgba = 28;
constexpr int kFormatBgra = 87;

// Premultiplied R, G, B, A bytes to opaque B, G, R, A: the picture is shown without its alpha.
void rgbaToOpaqueBgra(const uint8_t* source, uint32_t* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, source + size_t(i) * 4, 4);
    // This swaps the low and third bytes of each word and forces the top byte to 0xFF, so
    // 0x80302010 becomes 0xFF102030. memcpy reads the word without needing an aligned access.
    out[i] = 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
  }
}

void bgraToOpaqueBgra(const uint8_t* source, uint32_t* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, source + size_t(i) * 4, 4);
    // Only the top byte is forced, so 0x80302010 becomes 0xFF302010.
    out[i] = 0xFF000000u | v;
  }
}

}  // namespace

PreviewControl::PreviewControl(Window::ControlArea& area, int* zoom, int x, int y, int w, int h)
    : WindowControlRenderTarget(area, x, y, w, h),
      zoom(zoom),
      scrollBarSize(Window::StyleMetrics::scrollBarSize > 0 ? Window::StyleMetrics::scrollBarSize : 20),
      children(depth, &visibleRect, &fullRect) {
  const int s = scrollBarSize;
  layout = std::make_unique<Control::LayoutControl>(children, 0, 0, 0, 0);
  // The layout control is removed from the mouse service, so it receives no mouse events of its
  // own.
  layout->mouseService.unregisterMouse(layout.get());
  pane = std::make_unique<PreviewVideoControl>(*layout, *this);
  lay(*pane, 0, 0, -s, -s);
  horizontalBar = std::make_unique<Control::ScrollBarControl>(*layout, 0, -s, -s, s);
  verticalBar = std::make_unique<Control::ScrollBarControl>(*layout, -s, 0, s, -s);
  // Each bar's callback pairs its new start with the other bar's current start, so dragging one
  // axis leaves the other where it is.
  horizontalBar->onScroll = [this](Control::ScrollBarControl&, int p) { setScrollPosition(p, verticalBar->viewStart); };
  verticalBar->onScroll = [this](Control::ScrollBarControl&, int p) { setScrollPosition(horizontalBar->viewStart, p); };
  children.updateLayout();
}

PreviewControl::~PreviewControl() {
  // The children are released before the layout control they were created in.
  verticalBar.reset();
  horizontalBar.reset();
  pane.reset();
  layout.reset();
}

uint32_t PreviewControl::pictureWidth() const { return bitmap ? static_cast<uint32_t>(bitmap->width()) : 0; }
uint32_t PreviewControl::pictureHeight() const { return bitmap ? static_cast<uint32_t>(bitmap->height()) : 0; }

void PreviewControl::lay(Window::WindowControl& control, int x, int y, int w, int h) {
  control.specX = x;
  control.specY = y;
  control.specW = w;
  control.specH = h;
  control.updateRect();
}

DisplayRect PreviewControl::getDisplayRect() {
  const PicturePlacement placement =
      PreviewView::place(pictureWidth(), pictureHeight(), layout->fullRect.width, layout->fullRect.height, *zoom);
  // Without scrolling, the picture is placed at offset zero and the bars are hidden.
  if (!placement.scrolls) {
    setScrollRange(false, 0, 0);
    return PreviewView::rectOf(placement, 0, 0);
  }
  // The range is set before the bar starts are read, because fitting the bars can move them.
  setScrollRange(true, placement.contentWidth, placement.contentHeight);
  return PreviewView::rectOf(placement, horizontalBar->viewStart, verticalBar->viewStart);
}

void PreviewControl::setScrollRange(bool shown, int32_t contentWidth, int32_t contentHeight) {
  const int s = scrollBarSize;
  Control::ScrollBarControl& h = *horizontalBar;
  Control::ScrollBarControl& v = *verticalBar;
  if (!shown) {
    // The bars are already hidden, so there is nothing to change.
    if (!scrollShown) return;
    scrollShown = false;
    for (Control::ScrollBarControl* bar : {&h, &v}) {
      lay(*bar, -1, -1, -1, -1);
      bar->visible = false;
      bar->procMove();
    }
    lay(*pane, 0, 0, 0, 0);
    return;
  }
  // Bars already shown for the same content size keep their position.
  if (scrollShown && contentWidth == h.maximum && contentHeight == v.maximum) return;
  float ratioX = 0.5f, ratioY = 0.5f;
  if (scrollShown) {
    // A view that is already scrolled keeps its centre at the same share of the content. Bars that
    // are newly shown start centred at 0.5.
    ratioX = PreviewView::centreRatio(h.viewStart, h.viewEnd, h.minimum, h.maximum);
    ratioY = PreviewView::centreRatio(v.viewStart, v.viewEnd, v.minimum, v.maximum);
  } else {
    scrollShown = true;
    lay(h, 0, -s, -s, 0);
    lay(v, -s, 0, 0, 0);
    lay(*pane, 0, 0, -s, -s);
    for (Control::ScrollBarControl* bar : {&h, &v}) {
      bar->visible = true;
      bar->procMove();
    }
  }
  // Taking min and max with zero keeps the minimum at or below the maximum even for a negative
  // size; a width of 1500 gives a range of 0 to 1500.
  h.minimum = std::min(contentWidth, 0);
  h.maximum = std::max(contentWidth, 0);
  v.minimum = std::min(contentHeight, 0);
  v.maximum = std::max(contentHeight, 0);
  h.setViewRange(h.viewStart, h.viewEnd);
  v.setViewRange(v.viewStart, v.viewEnd);
  fitBars(ratioX, ratioY);
}

void PreviewControl::fitBars(float ratioX, float ratioY) {
  // Each bar's page becomes the pane's size before scrolling to the ratio, so the ratio is applied
  // to the current page.
  horizontalBar->setViewRange(0, pane->fullRect.width);
  verticalBar->setViewRange(0, pane->fullRect.height);
  horizontalBar->scrollToRatio(ratioX);
  verticalBar->scrollToRatio(ratioY);
  horizontalBar->procPaint();
  verticalBar->procPaint();
}

void PreviewControl::setScrollPosition(int32_t x, int32_t y) {
  bool moved = false;
  for (auto [bar, start] : {std::pair{horizontalBar.get(), x}, std::pair{verticalBar.get(), y}}) {
    // Bars already at the wanted start are left alone. The others keep their page length and slide
    // to a clamped start.
    if (start == bar->viewStart) continue;
    const int32_t page = bar->viewEnd - bar->viewStart;
    const int32_t clamped = PreviewView::clampScrollStart(start, page, bar->minimum, bar->maximum);
    bar->setViewRange(clamped, clamped + page);
    bar->procPaint();
    moved = true;
  }
  // The pane repaints once, after both bars are handled, and only if either bar moved.
  if (moved) pane->procPaint();
}

void PreviewControl::setBitmap(Media::FrameImage& frame) {
  // The frame's lock is held for the whole copy, so its image cannot change while the rows are
  // read.
  std::lock_guard<std::mutex> lock(frame.mutex());
  const Media::ImageBuffer& image = frame.image();
  const int32_t width = static_cast<int32_t>(image.width), height = image.height;
  // Empty frames and unsupported formats leave the last bitmap and its generation as they were.
  if (width <= 0 || height <= 0 || (image.format != kFormatRgba && image.format != kFormatBgra)) return;
  // The bitmap of the last frame is refilled while the size stays: a frame's road makes no allocation.
  if (!bitmap || bitmap->width() != width || bitmap->height() != height) {
    std::shared_ptr<Platform::DrawBitmap> made;
    // If a new bitmap cannot be made, the old one stays.
    if (Platform::DrawBitmap::create(width, height, &made) < 0) return;
    bitmap = std::move(made);
  }
  uint8_t* out = bitmap->pixels();
  // Rows step by the bitmap's pitch, which can exceed the width times four.
  const size_t pitch = static_cast<size_t>(bitmap->pitch());
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(out + size_t(y) * pitch);
    if (image.format == kFormatRgba) {
      rgbaToOpaqueBgra(image.row(static_cast<uint32_t>(y)), row, static_cast<uint32_t>(width));
    } else {
      bgraToOpaqueBgra(image.row(static_cast<uint32_t>(y)), row, static_cast<uint32_t>(width));
    }
  }
  // This counts each completed copy; rejected frames leave it unchanged.
  ++bitmapGeneration;
}

void PreviewControl::takeFrame(Media::FrameImage& frame, PendingAnchors& pending) {
  setBitmap(frame);
  {
    // The swap hands the new items to the pane without copying them. The old items go back to the
    // pending list and are cleared there, and updated is reset so the same list is not taken
    // twice.
    std::lock_guard<std::mutex> lock(pending.mutex);
    if (pending.updated) {
      std::swap(pending.list.items, pane->anchorList.items);
      pending.list.clear();
      pending.updated = false;
    }
  }
  // Layout and painting run after the pending lock is released.
  pane->updateAnchorLayout();
  pane->procPaint();
}

void PreviewControl::showPresentedFrame(Media::FrameImage& frame) {
  setBitmap(frame);
  // A presented frame is shown without anchors.
  pane->anchorList.clear();
  pane->updateAnchorLayout();
  pane->procPaint();
}

int32_t PreviewControl::shownPercent() const {
  // In fit mode, the percentage is computed from the layout's size against the picture's size.
  if (!PreviewView::isFit(*zoom)) return PreviewView::shownZoom(*zoom);
  return PreviewView::fitPercent(layout->fullRect.width, layout->fullRect.height, pictureWidth(), pictureHeight());
}

std::vector<int32_t> PreviewControl::zoomList() {
  const Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  // Without the settings service the list is empty, and the menu gets no zoom items.
  return settings ? PreviewView::zoomList(settings->config().getValue("PreviewZoom")) : std::vector<int32_t>{};
}

void PreviewControl::insertZoomMenu(Window::BaseMenu& menu) {
  for (const int32_t value : zoomList()) {
    // Zero stands for the window-size entry. The entry equal to the current zoom is shown checked.
    const std::wstring text = value == 0 ? std::wstring(L"WindowSize") : System::format(L"%d%%", value);
    const Window::MenuItem item = menu.insertItem(text.c_str(), [this, value] { setZoom(value); });
    menu.setRadioItem(item);
    menu.checkItem(item, value == *zoom);
  }
}

void PreviewControl::setZoom(int32_t value) {
  *zoom = value;
  procPaint();
}

void PreviewControl::procPaint() {
  if (!visible || fullRect.width <= 0 || fullRect.height <= 0) return;
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  // The pane first: its display rectangle decides whether the bars show.
  pane->procPaint();
  // Neither bar covers the square where the two bars meet, so that corner is filled with the
  // background brush.
  if (scrollShown) {
    fillRectangle(fullRect.width - scrollBarSize, fullRect.height - scrollBarSize, fullRect.width, fullRect.height,
                  brushes.background.get());
  }
  horizontalBar->procPaint();
  verticalBar->procPaint();
}

void PreviewControl::procMove() {
  children.updateLayout();
  // When the bars are shown, they are refitted to the new pane size at their current centre
  // ratios.
  if (!scrollShown) return;
  const Control::ScrollBarControl& h = *horizontalBar;
  const Control::ScrollBarControl& v = *verticalBar;
  fitBars(PreviewView::centreRatio(h.viewStart, h.viewEnd, h.minimum, h.maximum),
          PreviewView::centreRatio(v.viewStart, v.viewEnd, v.minimum, v.maximum));
}

}  // namespace Component
