#pragma once

#include <string>
#include <utility>
#include <vector>

#include "e2e/ScreenShot.h"

namespace kvtest {

// What the end-to-end tests read off the editor's screen: the style's colours (from the installed style file)
// and where the timeline's rows and frames are (the layer header buttons mark the rows, the header's right border
// the left frame).
class EditorScreen {
 public:
  struct Colours {
    uint32_t layer = 0, layerHeader = 0, layerDisable = 0, layerHover = 0, layerRange = 0, border = 0, frameCursor = 0, footer = 0,
             titleHeader = 0, background = 0, text = 0, buttonBody = 0, grouping = 0;
  };

  // Reads the colours of the style file's [Color] section; false when the file cannot be read.
  bool loadStyle(const std::string& path);
  // Finds the timeline in the window; false (with why) when it is not there.
  bool locateTimeline(const ScreenShot& shot, const ScreenRect& window, std::string* why);

  // Finds the object setting window's item rows (the column of their label buttons, right of the timeline);
  // false (with why) when it shows none.
  bool locateSettingRows(const ScreenShot& shot, const ScreenRect& window, std::string* why);
  // The body of the slider on an item row (0 is the first item of the first block); empty when the row has none.
  ScreenRect settingSlider(const ScreenShot& shot, int row) const;

  // Screen x of a frame's left edge at the default zoom (one pixel per frame), from the left frame 0.
  int frameX(int frame) const { return frame0X + frame; }
  // The screen rectangle of the object area's row of a layer (1 is the top row).
  ScreenRect layerRow(int layer) const;
  // The objects drawn on a layer's row as [start, end) frames.
  std::vector<std::pair<int, int>> objectsOnLayer(const ScreenShot& shot, int layer) const;
  // The frame under the frame cursor's line on an empty layer's row; -1 when the line is not on the row.
  int cursorFrame(const ScreenShot& shot, int layer) const;

  Colours colours;
  int frame0X = -1;
  int objectAreaRight = -1;
  int layer1Top = -1;
  int rowHeight = -1;
  int rowCount = 0;
  int settingLabelX = -1;
  int settingRow0Top = -1;
  int settingRowPitch = -1;
  int settingRowHeight = -1;
  int settingRight = -1;
};

// "[start,end) [start,end) ..." for messages.
std::string describeSpans(const std::vector<std::pair<int, int>>& spans);

}  // namespace kvtest
