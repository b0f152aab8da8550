#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "effect/preset/MovementParamsDefine.h"

namespace Effect {

// The movement-parameter presets of the effect registry: the shipped "%AppInstall%/preset.params" and every
// "%Default%/*.params", kept under unique keys and listed for the menus.
//
// Preset files are UTF-8 lines "name=v1,v2,...". A file of one entry registers it under the file's stem; in a
// file of several, each entry keeps its name in the shipped file and becomes "name@stem" in the defaults folder.
class MovementParamsManager {
 public:
  MovementParamsManager() = default;
  MovementParamsManager(const MovementParamsManager&) = delete;
  MovementParamsManager& operator=(const MovementParamsManager&) = delete;

  // Empties the presets, then registers the shipped file and the defaults folder's files in name order.
  void loadMovementParams();
  // Registers the entries of one file. A duplicate key is reported and the first entry keeps it; a malformed
  // number is reported and ends this file (entries registered before it stay). A file that cannot be opened
  // registers nothing.
  void registerMovementParams(const std::wstring& path, bool shipped);

  // Every preset by menu order.
  std::vector<MovementParamsDefine*> getMovementParamsList() const;
  // The distinct non-empty menu labels, in menu order.
  std::vector<std::wstring> getLabelList() const;
  // The preset of a key, or null.
  MovementParamsDefine* findMovementParams(const std::wstring& key) const;

  std::unordered_map<std::wstring, std::unique_ptr<MovementParamsDefine>> params;
  // Gives each new entry its default menu order; it keeps counting across files and loads.
  int32_t counter = 0;
};

}  // namespace Effect
