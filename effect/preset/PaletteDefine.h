#pragma once

#include <memory>
#include <string>

#include "effect/preset/Palette.h"

namespace Effect {

// The registry entry of one palette and its file "%Default%/<name>.palette": one line per colour, the index,
// "=", six hexadecimal digits (red, green, blue) and, for a preset colour, "|" and the preset name.
class PaletteDefine {
 public:
  explicit PaletteDefine(std::shared_ptr<Palette> palette);

  // "%Default%/<name>.palette", expanded.
  static std::wstring getFilePath(const std::wstring& name);
  // Writes a line per entry and replaces the previous file whole; throws what the file writer throws.
  static void savePaletteFile(const Palette& palette);
  // Sets the entries from the lines of a palette file, starting from 64 black unnamed entries. Lines whose
  // index is not 0..63 or whose colour is not six hexadecimal digits (spaces around it aside) are skipped; a
  // later line for an index replaces an earlier one.
  static void readColors(const std::vector<std::string>& lines, Palette& palette);

  std::shared_ptr<Palette> palette;
};

}  // namespace Effect
