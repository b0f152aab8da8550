#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "system/IniFile.h"

namespace Component {

// The picture's rectangle in the preview pane, in pane pixels.
struct DisplayRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  bool operator==(const DisplayRect&) const = default;
  bool empty() const { return right <= left || bottom <= top; }
};

// Where a zoomed picture goes in an area before the scroll bars are read: its size, its whole-pixel centring
// offsets (negative on an axis where it is larger than the area) and the content size the scroll bars take.
struct PicturePlacement {
  bool scrolls = false;  // larger than the area on some axis: the bars show
  int32_t contentWidth = 0;
  int32_t contentHeight = 0;
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// The preview's view maths, without drawing: the picture's rectangle for a zoom, the scroll bars' ranges and
// centres, the zoom list, the zoom button's drag and the wheel's frame step. Zooms are percentages; below 1 the
// picture fits the area.
class PreviewView {
 public:
  static constexpr int32_t kMinDragZoom = 10;
  // Also the largest zoom the picture is shown at: a larger stored value (a hand-edited setting, a list entry)
  // shows at this one, so content sizes stay far inside the scroll bars' integers.
  static constexpr int32_t kMaxZoom = 4000;

  static bool isFit(int32_t zoom) { return zoom < 1; }
  // The zoom the picture is drawn at: 0 for fit, else at most kMaxZoom.
  static int32_t shownZoom(int32_t zoom);

  // The rectangle of a w x h picture in an area of W x H pixels (scroll strips included) at a zoom. Fit keeps
  // the aspect and never scrolls; a fixed zoom centres a smaller picture on whole pixels.
  static PicturePlacement place(uint32_t w, uint32_t h, int32_t areaWidth, int32_t areaHeight, int32_t zoom);
  // The placement moved by the scroll bars' starts on the axes where the picture is larger than the area.
  static DisplayRect rectOf(const PicturePlacement& placement, int32_t scrollX, int32_t scrollY);

  // Where a bar's visible centre lies in its range, 0..1.
  static float centreRatio(int32_t start, int32_t end, int32_t minimum, int32_t maximum);
  // A new visible start for a bar: kept inside [minimum, maximum - page].
  static int32_t clampScrollStart(int32_t start, int32_t page, int32_t minimum, int32_t maximum);

  // The zoom that fits a picture into an area, in whole percent; 100 without a picture.
  static int32_t fitPercent(int32_t areaWidth, int32_t areaHeight, uint32_t pictureWidth, uint32_t pictureHeight);
  // The zoom button's drag: 1 % per notch of two pixels up, at least one percent per notch, within 10..4000.
  static int32_t dragZoom(int32_t startZoom, int32_t dy);
  // The "PreviewZoom" entries that are menu items, in order: empty and negative entries are left out, and so is
  // an entry that is no number (logged by the reader).
  static std::vector<int32_t> zoomList(const System::IniFile::VALUE& value);
  // One step along the zoom list from the zoom shown (in percent, fit counted as its fitted zoom): the nearest
  // larger entry for a positive direction, the nearest smaller for a negative one, the fit entry left out. Null where the list
  // has nothing further that way.
  static std::optional<int32_t> stepZoom(const std::vector<int32_t>& zooms, int32_t shown, int direction);

  // The cursor after a wheel notch: back one frame for a positive delta, else forward, within 0..lastFrame.
  static int32_t wheelFrame(int32_t cursor, int delta, int32_t lastFrame);
};

}  // namespace Component
