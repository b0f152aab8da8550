/*
 * Holds one movement-parameter preset as a menu entry and writes a one-entry preset file from a
 * list of numbers. On the next load MovementParamsManager names that entry by the file's stem, so
 * the "params" name written here is never used as a key.
 */
#include "effect/preset/MovementParamsDefine.h"

#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/StringHelper.h"

namespace Effect {

MovementParamsDefine::MovementParamsDefine(const std::wstring& name, std::vector<double> values, int32_t order)
    : Menu::MenuDefineBase("Params", name, order, L"", true), values(std::move(values)), name(name) {}

std::wstring MovementParamsDefine::getName() { return name; }

void MovementParamsDefine::saveMovementParamsFile(const std::wstring& path, const std::vector<double>& values) {
  System::Log::info("Effect::MovementParamsDefine::saveMovementParamsFile", L"save movement params file : %s",
                    path.c_str());
  // Example: values {1, 0.5} give "params=1,0.5\r\n". An empty list gives "params=\r\n", which
  // loads back as a preset with no values.
  std::string text = "params=";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i != 0) text += ',';
    text += System::shortNumberText(values[i]);
  }
  text += "\r\n";
  System::File::replaceContents(System::FileName::getExpandedPath(path), text.data(), text.size());
}

}  // namespace Effect
