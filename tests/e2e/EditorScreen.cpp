#include "e2e/EditorScreen.h"

#include <algorithm>

#include "system/IniFile.h"
#include "system/Text.h"

namespace kvtest {
namespace {

// The column (from x0 to x1, by default the window's right edge) that crosses the most buttons: runs of their
// colour between shortest and tallest pixels tall. The runs go to buttons.
int columnOfMostButtons(const ScreenShot& shot, const ScreenRect& window, int x0, uint32_t colour, int shortest,
                        int tallest, std::vector<std::pair<int, int>>& buttons, int x1 = -1) {
  int column = -1;
  buttons.clear();
  if (x1 < 0) x1 = window.x + window.width;
  for (int x = x0; x < x1; ++x) {
    std::vector<std::pair<int, int>> found;
    for (const auto& run :
         runsInColumn(shot, x, window.y, window.y + window.height, [colour](uint32_t p) { return p == colour; })) {
      if (run.second - run.first >= shortest && run.second - run.first <= tallest) found.push_back(run);
    }
    if (found.size() > buttons.size()) buttons = std::move(found), column = x;
  }
  return column;
}

}  // namespace

bool EditorScreen::loadStyle(const std::string& path) {
  System::IniFile style;
  try {
    style.loadFile(System::utf8ToWide(path));
    const std::pair<uint32_t Colours::*, const char*> keys[] = {
        {&Colours::layer, "Layer"},           {&Colours::layerHeader, "LayerHeader"},
        {&Colours::layerDisable, "LayerDisable"}, {&Colours::layerHover, "LayerHover"},
        {&Colours::layerRange, "LayerRange"}, {&Colours::border, "Border"},
        {&Colours::frameCursor, "FrameCursor"}, {&Colours::footer, "Footer"},
        {&Colours::titleHeader, "TitleHeader"}, {&Colours::background, "Background"},
        {&Colours::text, "Text"},             {&Colours::buttonBody, "ButtonBody"},
        {&Colours::grouping, "Grouping"},
    };
    for (const auto& [member, key] : keys) {
      colours.*member = ScreenShot::colour(style.getSection("Color").getValue(key).text);
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool EditorScreen::locateTimeline(const ScreenShot& shot, const ScreenRect& window, std::string* why) {
  // The layer header buttons: the column crossing the most of them.
  std::vector<std::pair<int, int>> buttons;
  const int headerX = columnOfMostButtons(shot, window, window.x, colours.layerHeader, 16, 64, buttons);
  if (buttons.size() < 5) {
    *why = "no column of layer header buttons";
    return false;
  }
  layer1Top = buttons[0].first;
  rowHeight = buttons[1].first - buttons[0].first;
  rowCount = static_cast<int>(buttons.size());
  // Right of the buttons, below their captions, the header's border; frame 0 is the next pixel.
  frame0X = -1;
  for (int x = headerX; x < headerX + 200; ++x) {
    if (shot.at(x, buttons[0].second - 2) == colours.border) {
      frame0X = x + 1;
      break;
    }
  }
  if (frame0X < 0) {
    *why = "no border right of the layer header";
    return false;
  }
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

bool EditorScreen::locateSettingRows(const ScreenShot& shot, const ScreenRect& window, std::string* why) {
  // The label buttons of the items, one per row, in the left half of the window: right of them the value boxes
  // line up with the header's add button, one button more.
  std::vector<std::pair<int, int>> labels;
  const int left = objectAreaRight + 1, middle = left + (window.x + window.width - left) / 2;
  settingLabelX = columnOfMostButtons(shot, window, left, colours.buttonBody, 14, 24, labels, middle);
  if (labels.size() < 3) {
    *why = "no item rows in the object setting window";
    return false;
  }
  settingRow0Top = labels[0].first;
  settingRowPitch = labels[1].first - labels[0].first;
  settingRowHeight = labels[0].second - labels[0].first;
  settingRight = window.x + window.width;
  return true;
}

ScreenRect EditorScreen::settingSlider(const ScreenShot& shot, int row) const {
  // Right of the label, below the value's text, the slider's body is the longest run of the button colour.
  const int y = settingRow0Top + row * settingRowPitch + settingRowHeight - 3;
  const uint32_t body = colours.buttonBody;
  ScreenRect slider;
  for (const auto& run : runsInRow(shot, y, settingLabelX, settingRight, [body](uint32_t p) { return p == body; })) {
    if (run.second - run.first >= 40 && run.second - run.first > slider.width) {
      slider = {run.first, settingRow0Top + row * settingRowPitch, run.second - run.first, settingRowHeight};
    }
  }
  return slider;
}

ScreenRect EditorScreen::layerRow(int layer) const {
  return {frame0X, layer1Top + (layer - 1) * rowHeight, objectAreaRight - frame0X, rowHeight};
}

std::vector<std::pair<int, int>> EditorScreen::objectsOnLayer(const ScreenShot& shot, int layer) const {
  const ScreenRect row = layerRow(layer);
  // Everything on a row that is not its empty colour (plain, past the scene's end, under the pointer, in a
  // layer range) is an object's bar, its caption or its sound picture; read across the bar's middle.
  // The frame cursor's line is left out (and bridged).
  const std::vector<uint32_t> empty = {colours.layer, colours.layerDisable, colours.layerHover, colours.layerRange};
  const uint32_t cursor = colours.frameCursor;
  const auto drawn = [empty, cursor](uint32_t p) {
    return p != cursor &&
           std::all_of(empty.begin(), empty.end(), [p](uint32_t e) { return ScreenShot::distance(p, e) > 6; });
  };
  std::vector<std::pair<int, int>> spans = runsInRow(shot, row.y + row.height / 2, row.x, row.x + row.width, drawn, 1);
  // One-pixel lines (the scene's end, guides) are no objects.
  spans.erase(std::remove_if(spans.begin(), spans.end(), [](const auto& s) { return s.second - s.first < 3; }),
              spans.end());
  for (auto& span : spans) {
    span.first -= frame0X;
    span.second -= frame0X;
  }
  return spans;
}

int EditorScreen::cursorFrame(const ScreenShot& shot, int layer) const {
  const ScreenRect row = layerRow(layer);
  for (int x = row.x; x < row.x + row.width; ++x) {
    if (shot.at(x, row.y + row.height / 2) == colours.frameCursor) return x - frame0X;
  }
  return -1;
}

std::string describeSpans(const std::vector<std::pair<int, int>>& spans) {
  std::string text;
  for (const auto& span : spans) {
    text += "[" + std::to_string(span.first) + "," + std::to_string(span.second) + ") ";
  }
  return text.empty() ? "nothing" : text;
}

}  // namespace kvtest
