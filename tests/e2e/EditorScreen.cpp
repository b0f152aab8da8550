#include "e2e/EditorScreen.h"

#include <algorithm>

#include "system/IniFile.h"
#include "system/Text.h"

namespace kvtest {

bool EditorScreen::loadStyle(const std::string& path) {
  System::IniFile style;
  try {
    style.loadFile(System::utf8ToWide(path));
    const auto colour = [&](const char* key) {
      return ScreenShot::colour(style.getSection("Color").getValue(key).text);
    };
    colours.layer = colour("Layer");
    colours.layerHeader = colour("LayerHeader");
    colours.layerDisable = colour("LayerDisable");
    colours.border = colour("Border");
    colours.frameCursor = colour("FrameCursor");
    colours.footer = colour("Footer");
    colours.titleHeader = colour("TitleHeader");
    colours.background = colour("Background");
    colours.text = colour("Text");
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool EditorScreen::locateTimeline(const ScreenShot& shot, const ScreenRect& window, std::string* why) {
  const auto is = [](uint32_t wanted) { return [wanted](uint32_t p) { return p == wanted; }; };
  // The frame cursor: the tallest line of its colour.
  int best = 0;
  for (int x = window.x; x < window.x + window.width; ++x) {
    const int n = shot.count({x, window.y, 1, window.height}, is(colours.frameCursor));
    if (n > best) best = n, frame0X = x;
  }
  if (best < 150) {
    *why = "no frame cursor line in the window";
    return false;
  }
  // The header buttons of the rows, left of the object area.
  const auto rows = runsInColumn(shot, frame0X - 20, window.y, window.y + window.height, is(colours.layerHeader));
  std::vector<std::pair<int, int>> buttons;
  for (const auto& run : rows) {
    if (run.second - run.first >= 16) buttons.push_back(run);
  }
  if (buttons.size() < 2) {
    *why = "fewer than two layer header buttons";
    return false;
  }
  layer1Top = buttons[0].first;
  rowHeight = buttons[1].first - buttons[0].first;
  rowCount = static_cast<int>(buttons.size());
  // The empty second row runs to the object area's right edge (in the colour of the rows past the scene's
  // end, where the scene is empty).
  const ScreenRect second = layerRow(2);
  const Colours c = colours;
  const auto empty = runsInRow(shot, second.y + second.height / 2, frame0X + 1, window.x + window.width,
                               [c](uint32_t p) { return p == c.layer || p == c.layerDisable; });
  if (empty.empty() || empty.front().first > frame0X + 4) {
    *why = "the second layer row is not empty";
    return false;
  }
  objectAreaRight = empty.front().second;
  return true;
}

ScreenRect EditorScreen::layerRow(int layer) const {
  return {frame0X, layer1Top + (layer - 1) * rowHeight, objectAreaRight - frame0X, rowHeight};
}

std::vector<std::pair<int, int>> EditorScreen::objectsOnLayer(const ScreenShot& shot, int layer) const {
  const ScreenRect row = layerRow(layer);
  // Object bars are coloured; the empty row, its border and the area past the scene's end are grey. The row is
  // read below the bar's caption.
  const Colours c = colours;
  const auto coloured = [c](uint32_t p) {
    const int r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
    return p != c.frameCursor && std::max({r, g, b}) - std::min({r, g, b}) >= 16;
  };
  std::vector<std::pair<int, int>> spans =
      runsInRow(shot, row.y + row.height * 3 / 4, row.x - 1, row.x + row.width, coloured, 3);
  for (auto& span : spans) {
    span.first -= frame0X;
    span.second -= frame0X;
  }
  return spans;
}

std::string describeSpans(const std::vector<std::pair<int, int>>& spans) {
  std::string text;
  for (const auto& span : spans) {
    text += "[" + std::to_string(span.first) + "," + std::to_string(span.second) + ") ";
  }
  return text.empty() ? "nothing" : text;
}

}  // namespace kvtest
