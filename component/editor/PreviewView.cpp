/*
 * Pure view geometry and zoom arithmetic for the preview, all static and stateless. place sizes
 * and centres the picture for a zoom and reports whether scroll bars are needed; rectOf then turns
 * that placement into the drawn rectangle by putting the scroll starts on the scrolling axes, so
 * it needs place's result first. fitPercent, dragZoom, zoomList and stepZoom produce zooms, and
 * every zoom is capped at kMaxZoom. wheelFrame moves the frame cursor one step per wheel notch.
 */
#include "component/editor/PreviewView.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Component {

// A zoom of 5000 shows at 4000; 0 or any negative zoom gives 0, which means fit.
int32_t PreviewView::shownZoom(int32_t zoom) { return isFit(zoom) ? 0 : std::min(zoom, kMaxZoom); }

PicturePlacement PreviewView::place(uint32_t w, uint32_t h, int32_t areaWidth, int32_t areaHeight, int32_t zoom) {
  PicturePlacement p;
  if (w == 0 || h == 0) return p;
  // A window squeezed below its strips has no area rather than a negative one.
  const int64_t W = std::max(areaWidth, 0), H = std::max(areaHeight, 0);
  const int32_t z = shownZoom(zoom);
  if (z == 0) {
    // Compares the aspect ratios by cross-multiplying in 64 bits, so nothing is divided and
    // nothing overflows. For 1920x1080 in 800x600, 864000 < 1152000, so the width fills the area:
    // 800x450 at top 75.
    if (uint64_t(h) * uint64_t(W) < uint64_t(w) * uint64_t(H)) {
      p.width = static_cast<float>(W);
      p.height = static_cast<float>(double(uint64_t(h) * uint64_t(W)) / double(w));
      p.top = (static_cast<float>(H) - p.height) * 0.5f;
    } else {
      p.height = static_cast<float>(H);
      p.width = static_cast<float>(double(uint64_t(w) * uint64_t(H)) / double(h));
      p.left = (static_cast<float>(W) - p.width) * 0.5f;
    }
    return p;
  }
  // The zoom is a percentage: 1920 pixels at 150 gives 2880.0.
  const double dw = double(uint64_t(w) * uint64_t(z)) * 0.01, dh = double(uint64_t(h) * uint64_t(z)) * 0.01;
  // Integer halving truncates, so a smaller picture sits on whole pixels. A larger one gets a
  // negative offset: (800 - 2880) / 2 = -1040.
  const int64_t left = (W - static_cast<int64_t>(dw)) / 2, top = (H - static_cast<int64_t>(dh)) / 2;
  p.width = static_cast<float>(dw);
  p.height = static_cast<float>(dh);
  p.left = static_cast<float>(left);
  p.top = static_cast<float>(top);
  // Content sizes are set only when some axis overflows; otherwise they stay 0.
  if (left < 0 || top < 0) {
    p.scrolls = true;
    p.contentWidth = static_cast<int32_t>(std::lround(dw));
    p.contentHeight = static_cast<int32_t>(std::lround(dh));
  }
  return p;
}

DisplayRect PreviewView::rectOf(const PicturePlacement& placement, int32_t scrollX, int32_t scrollY) {
  DisplayRect r;
  // A negative offset marks a scrolling axis, and there the scroll start replaces the centring
  // offset. With scrollX 300, left becomes -300.
  r.left = placement.left < 0.0f ? -static_cast<float>(scrollX) : placement.left;
  r.top = placement.top < 0.0f ? -static_cast<float>(scrollY) : placement.top;
  r.right = r.left + placement.width;
  r.bottom = r.top + placement.height;
  return r;
}

float PreviewView::centreRatio(int32_t start, int32_t end, int32_t minimum, int32_t maximum) {
  // The span counts both ends. Start 0, end 99 in range 0..199 gives a centre of 50 out of 200, so
  // 0.25.
  const double span = double(maximum) - double(minimum) + 1.0;
  return static_cast<float>(((double(start) + double(end) + 1.0) * 0.5 - double(minimum)) / span);
}

int32_t PreviewView::clampScrollStart(int32_t start, int32_t page, int32_t minimum, int32_t maximum) {
  int64_t x = start;
  // Runs in 64 bits so start + page cannot overflow. Start 950 with page 100 and maximum 1000
  // becomes 900; when the page is larger than the range, minimum wins.
  if (x + page > maximum) x = int64_t(maximum) - page;
  return static_cast<int32_t>(std::max<int64_t>(x, minimum));
}

int32_t PreviewView::fitPercent(int32_t areaWidth, int32_t areaHeight, uint32_t pictureWidth, uint32_t pictureHeight) {
  if (pictureWidth == 0 || pictureHeight == 0) return 100;
  // Truncating keeps the fitted picture inside the area: 800x600 against 1920x1080 gives 41 across
  // and 55 down, so 41.
  const uint64_t across = uint64_t(std::max(areaWidth, 0)) * 100 / pictureWidth;
  const uint64_t down = uint64_t(std::max(areaHeight, 0)) * 100 / pictureHeight;
  return static_cast<int32_t>(std::min<uint64_t>(std::min(across, down), uint64_t(kMaxZoom)));
}

int32_t PreviewView::dragZoom(int32_t startZoom, int32_t dy) {
  // Division truncates, so a one-pixel move does nothing. Moving up (negative dy) raises the zoom:
  // dy -20 gives n 10, and 100 * 1.01^10 rounds to 110.
  const int32_t n = -(dy / 2);
  int64_t z = std::llround(double(startZoom) * std::pow(1.01, n));
  // At small zooms one percent rounds away: 10 * 1.01 rounds back to 10, so it is forced to 11.
  if (z == startZoom && n != 0) z = n > 0 ? int64_t(startZoom) + 1 : int64_t(startZoom) - 1;
  return static_cast<int32_t>(std::clamp<int64_t>(z, kMinDragZoom, kMaxZoom));
}

std::vector<int32_t> PreviewView::zoomList(const System::IniFile::VALUE& value) {
  std::vector<int32_t> zooms;
  for (const System::IniFile::VALUE& entry : value.split(",")) {
    int32_t zoom = -1;
    try {
      zoom = entry.toInt(-1);
    } catch (const std::exception&) {
      continue;  // the reader's error names the file and line in the log; the other entries stay usable
    }
    // Zero is kept and stands for a fit entry in the menu.
    if (zoom >= 0) zooms.push_back(zoom);
  }
  return zooms;
}

std::optional<int32_t> PreviewView::stepZoom(const std::vector<int32_t>& zooms, int32_t shown, int direction) {
  std::optional<int32_t> next;
  for (const int32_t zoom : zooms) {
    // Entries are compared as they would be shown. With {0, 50, 100, 200} and 100 shown, +1 gives
    // 200, -1 gives 50, and +1 from 200 gives no value.
    const int32_t value = std::min(zoom, kMaxZoom);
    if (value < 1 || direction == 0) continue;
    if (direction > 0 && value > shown && (!next || value < *next)) next = value;
    if (direction < 0 && value < shown && (!next || value > *next)) next = value;
  }
  return next;
}

int32_t PreviewView::wheelFrame(int32_t cursor, int delta, int32_t lastFrame) {
  // Only the sign of delta counts, so every call moves exactly one frame. A negative lastFrame
  // pins the cursor to 0.
  const int64_t next = int64_t(cursor) + (delta > 0 ? -1 : 1);
  return static_cast<int32_t>(std::clamp<int64_t>(next, 0, std::max(lastFrame, 0)));
}

}  // namespace Component
