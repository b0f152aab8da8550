#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effect/MenuDefineBase.h"

namespace Effect {

// One movement-parameter preset: a named list of numbers that the user applies to a numeric item's time-control
// curve, with its menu entry (group "Params", named by the preset's key).
class MovementParamsDefine : public Menu::MenuDefineBase {
 public:
  MovementParamsDefine(const std::wstring& name, std::vector<double> values, int32_t order);

  std::wstring getName() override;

  // Writes a preset file of one entry, "params=" and the values ("%f" without trailing zeros or point) joined by
  // ",", replacing any previous file whole. The next load registers it under the file's stem. Throws what the
  // file writer throws.
  static void saveMovementParamsFile(const std::wstring& path, const std::vector<double>& values);

  std::vector<double> values;
  std::wstring name;
};

}  // namespace Effect
