#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "system/Color.h"

namespace Effect {

// One palette entry: a colour and, when it is a preset colour, its preset name (empty otherwise).
struct PaletteColor {
  System::ColorRGBA color;
  std::wstring name;
};

// A named grid of 64 colours that the colour window offers for quick picking; the palette file's stem is its
// name.
class Palette {
 public:
  static constexpr size_t kColorCount = 64;

  explicit Palette(std::wstring name);

  // Eight rows, one per base colour (white, red, yellow, green, aqua, blue, magenta, black), fading towards black
  // by eighths from left to right; each row's first entry carries the base colour's name.
  void setDefaultColors();

  std::wstring name;
  std::vector<PaletteColor> colors;
};

}  // namespace Effect
