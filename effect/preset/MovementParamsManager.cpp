/*
 * Fills params from preset files by splitting each line at '=', choosing a key, parsing the
 * comma-separated numbers and rejecting duplicate keys. Each entry takes its order from counter.
 * The list getters sort by that order, then by name. loadMovementParams clears everything first,
 * so lookups see only the latest load.
 */
#include "effect/preset/MovementParamsManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "effect/preset/PresetText.h"
#include "system/ErrorReport.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace Effect {

void MovementParamsManager::loadMovementParams() {
  params.clear();
  // The shipped file is registered first, so on a clashing key the shipped entry wins.
  registerMovementParams(L"%AppInstall%/preset.params", true);
  for (const System::File::FileInfo& file : System::FileName::findFiles(L"%Default%/*.params")) {
    registerMovementParams(file.path, false);
  }
}

void MovementParamsManager::registerMovementParams(const std::wstring& path, bool shipped) {
  const std::wstring expanded = System::FileName::getExpandedPath(path);
  const std::wstring stem = System::FileName::getTitle(expanded);
  try {
    std::vector<std::string> lines;
    // A file that cannot be read returns silently, with no error shown.
    if (!PresetText::readLines(expanded, lines)) return;
    // All entries are collected before any is registered, because the entry count decides the key
    // scheme. Lines without '=' are ignored and do not count.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& line : lines) {
      std::string name;
      std::string values;
      if (PresetText::splitPair(line, '=', name, values)) entries.emplace_back(std::move(name), std::move(values));
    }
    for (const auto& [name, text] : entries) {
      std::wstring key = stem;
      // Example: a user "walk.params" holding only "a=1" gives key "walk". With "a=1" and "b=2"
      // the keys are "a@walk" and "b@walk"; in the shipped file they would be "a" and "b".
      if (entries.size() >= 2) key = shipped ? System::utf8ToWide(name) : System::utf8ToWide(name) + L"@" + stem;
      // counter advances before the duplicate check, so a rejected entry still uses up an order
      // number.
      const int32_t index = counter++;
      std::vector<double> values;
      if (!text.empty()) {
        // The try covers the whole loop, so a throw from readNumber skips the rest of the file but
        // keeps entries already registered.
        for (const std::string& field : System::split(text, ',')) values.push_back(PresetText::readNumber(field));
      }
      if (params.count(key) != 0) {
        System::ErrorReport::showError(System::format(L"Failed to register movement params. [%s]\n\n%s",
                                                      key.c_str(), L"Duplicate params with the same key exist."));
        continue;
      }
      params.emplace(key, std::make_unique<MovementParamsDefine>(key, std::move(values), index));
      System::Log::info("Effect::MovementParamsManager::registerMovementParams", L"register movement params [%s]",
                        key.c_str());
    }
  } catch (const std::exception& e) {
    // This report names the file's expanded path, not an entry key.
    System::ErrorReport::showError(System::format(L"Failed to register movement params. [%s]\n\n%s",
                                                  expanded.c_str(), System::utf8ToWide(std::string(e.what())).c_str()));
  }
}

std::vector<MovementParamsDefine*> MovementParamsManager::getMovementParamsList() const {
  std::vector<MovementParamsDefine*> list;
  list.reserve(params.size());
  for (const auto& [key, entry] : params) list.push_back(entry.get());
  // Equal orders (a user's setting) fall back to the key, so the menu never depends on the map's order.
  std::sort(list.begin(), list.end(), [](const MovementParamsDefine* a, const MovementParamsDefine* b) {
    // Example: two presets with order 3 sort "a" before "b".
    return a->order != b->order ? a->order < b->order : a->name < b->name;
  });
  return list;
}

std::vector<std::wstring> MovementParamsManager::getLabelList() const {
  std::vector<std::wstring> labels;
  for (const MovementParamsDefine* entry : getMovementParamsList()) {
    // Labels keep the order of their first appearance in menu order.
    if (entry->label.empty()) continue;
    if (std::find(labels.begin(), labels.end(), entry->label) == labels.end()) labels.push_back(entry->label);
  }
  return labels;
}

MovementParamsDefine* MovementParamsManager::findMovementParams(const std::wstring& key) const {
  auto found = params.find(key);
  // The pointer is owned by params and dies when loadMovementParams clears it.
  return found == params.end() ? nullptr : found->second.get();
}

}  // namespace Effect
