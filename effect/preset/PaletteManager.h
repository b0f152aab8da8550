#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "effect/preset/Palette.h"
#include "effect/preset/PaletteDefine.h"
#include "effect/preset/PresetColorDefine.h"

namespace Effect {

// The palettes of the effect registry ("%Default%/*.palette", one palette per file, named by the stem) and the
// preset colours made from their named entries. Without any palette file the "default" palette is made and
// written, so the next start finds it.
class PaletteManager {
 public:
  PaletteManager() = default;
  PaletteManager(const PaletteManager&) = delete;
  PaletteManager& operator=(const PaletteManager&) = delete;

  // Empties the palettes, registers every palette file in name order (or makes "default"), and rebuilds the
  // preset colours.
  void loadPalettes();
  // Reads one palette file and registers it under its stem (replacing a palette of that name). A file that
  // cannot be opened registers nothing; a read failure is reported.
  void registerPalette(const std::wstring& path);
  // Rebuilds the preset colours from the named entries of the palettes (in palette-name order); a name already
  // taken keeps its first entry.
  void reloadPresetColor();

  // The palettes by name (UTF-16 code-unit order).
  std::vector<std::shared_ptr<Palette>> getPaletteList() const;
  std::shared_ptr<Palette> findPalette(const std::wstring& name) const;
  // The preset colours by menu order, and their distinct non-empty labels in that order.
  std::vector<PresetColorDefine*> getPresetColorList() const;
  std::vector<std::wstring> getPresetColorLabelList() const;

  // Gives entry index of the palette the preset name (taken from every other entry that has it; the palettes
  // that lose it are saved), or removes the entry's name when there is none; then saves the palette and rebuilds
  // the preset colours inside an update section of the edit model. An index outside the palette changes
  // nothing.
  void setPresetColorName(Palette& palette, int32_t index, const std::optional<std::wstring>& name);
  // Writes the palette's file; a failure shows "パレットの保存に失敗しました" and answers false (the palette in
  // memory keeps its changes).
  bool savePaletteFile(const Palette& palette);

  std::unordered_map<std::wstring, std::unique_ptr<PaletteDefine>> palettes;
  std::unordered_map<std::wstring, std::unique_ptr<PresetColorDefine>> presetColors;
  int32_t presetColorCounter = 0;

 private:
  void insertPalette(std::shared_ptr<Palette> palette);
};

}  // namespace Effect
