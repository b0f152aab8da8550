/*
 * Keeps palettes keyed by name and loaded from the defaults folder, creating and saving a default
 * palette when none load. From every named palette entry it derives a registry of preset colours,
 * visiting palettes in UTF-16 name order. setPresetColorName keeps each preset name on at most one
 * entry across all palettes. It saves every file it touches, then rebuilds the preset colours. Any
 * change to palettes must be followed by reloadPresetColor, or the preset registry goes stale.
 */
#include "effect/preset/PaletteManager.h"

#include <algorithm>
#include <exception>

#include "effect/EffectHooks.h"
#include "effect/preset/PresetText.h"
#include "system/ErrorReport.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/Text.h"
#include "system/TranslateService.h"

namespace Effect {
namespace {

// Names compare by UTF-16 code units (wide characters are code points here: above U+FFFF they differ).
bool lessUtf16(const std::wstring& a, const std::wstring& b) { return System::wideToUtf16(a) < System::wideToUtf16(b); }

}  // namespace

void PaletteManager::loadPalettes() {
  palettes.clear();
  for (const System::File::FileInfo& file : System::FileName::findFiles(L"%Default%/*.palette")) {
    registerPalette(file.path);
  }
  // This also triggers when every file failed to read. The default palette stays in memory even if
  // saving it fails.
  if (palettes.empty()) {
    auto palette = std::make_shared<Palette>(L"default");
    palette->setDefaultColors();
    insertPalette(palette);
    savePaletteFile(*palette);
  }
  // The rebuild must come after palettes are final, since it reads them all.
  reloadPresetColor();
}

void PaletteManager::registerPalette(const std::wstring& path) {
  const std::wstring expanded = System::FileName::getExpandedPath(path);
  try {
    std::vector<std::string> lines;
    if (!PresetText::readLines(expanded, lines)) return;
    // The name comes from the file stem. insertPalette replaces any palette already under that
    // name.
    auto palette = std::make_shared<Palette>(System::FileName::getTitle(expanded));
    PaletteDefine::readColors(lines, *palette);
    insertPalette(std::move(palette));
  } catch (const std::exception& e) {
    System::ErrorReport::showError(System::format(L"Failed to register palette. [%s]\n\n%s", expanded.c_str(),
                                                  System::utf8ToWide(std::string(e.what())).c_str()));
  }
}

void PaletteManager::insertPalette(std::shared_ptr<Palette> palette) {
  // name is copied first because palette is moved out on the next line, and a moved-from
  // shared_ptr is null.
  const std::wstring name = palette->name;
  palettes[name] = std::make_unique<PaletteDefine>(std::move(palette));
  System::Log::info("Effect::PaletteManager::registerPalette", L"register palette [%s]", name.c_str());
}

void PaletteManager::reloadPresetColor() {
  presetColors.clear();
  // The counter is reset so orders reflect this pass alone: palette name order, then entry index.
  presetColorCounter = 0;
  for (const std::shared_ptr<Palette>& palette : getPaletteList()) {
    for (const PaletteColor& entry : palette->colors) {
      if (entry.name.empty()) continue;
      // The index is taken before the duplicate check. Example: "Sky" on palette "a" gets order 0,
      // and a second "Sky" on palette "b" is skipped but still uses up order 1.
      const int32_t index = presetColorCounter++;
      if (presetColors.count(entry.name) != 0) continue;
      presetColors.emplace(entry.name, std::make_unique<PresetColorDefine>(entry, index));
      System::Log::info("Effect::PaletteManager::reloadPresetColor", L"register preset color [%s]",
                        entry.name.c_str());
    }
  }
}

std::vector<std::shared_ptr<Palette>> PaletteManager::getPaletteList() const {
  std::vector<std::shared_ptr<Palette>> list;
  list.reserve(palettes.size());
  for (const auto& [name, define] : palettes) list.push_back(define->palette);
  std::sort(list.begin(), list.end(),
            [](const std::shared_ptr<Palette>& a, const std::shared_ptr<Palette>& b) { return lessUtf16(a->name, b->name); });
  return list;
}

std::shared_ptr<Palette> PaletteManager::findPalette(const std::wstring& name) const {
  auto found = palettes.find(name);
  // The caller's shared_ptr keeps the palette alive even after the map is cleared.
  return found == palettes.end() ? nullptr : found->second->palette;
}

std::vector<PresetColorDefine*> PaletteManager::getPresetColorList() const {
  std::vector<PresetColorDefine*> list;
  list.reserve(presetColors.size());
  for (const auto& [name, entry] : presetColors) list.push_back(entry.get());
  std::sort(list.begin(), list.end(), [](const PresetColorDefine* a, const PresetColorDefine* b) {
    return a->order != b->order ? a->order < b->order : lessUtf16(a->name, b->name);
  });
  return list;
}

std::vector<std::wstring> PaletteManager::getPresetColorLabelList() const {
  std::vector<std::wstring> labels;
  for (const PresetColorDefine* entry : getPresetColorList()) {
    if (entry->label.empty()) continue;
    if (std::find(labels.begin(), labels.end(), entry->label) == labels.end()) labels.push_back(entry->label);
  }
  return labels;
}

void PaletteManager::setPresetColorName(Palette& palette, int32_t index, const std::optional<std::wstring>& name) {
  // An out-of-range index changes and saves nothing.
  if (index < 0 || static_cast<size_t>(index) >= palette.colors.size()) return;
  if (name && !name->empty()) {
    // The name is stripped from every palette, including this one, before being placed at index.
    // Other palettes that lost it are saved here; this one is saved once below.
    for (const std::shared_ptr<Palette>& other : getPaletteList()) {
      bool lost = false;
      for (PaletteColor& entry : other->colors) {
        if (entry.name != *name) continue;
        entry.name.clear();
        lost = true;
      }
      // The save result is ignored; a failure only shows the error.
      if (lost && other.get() != &palette) savePaletteFile(*other);
    }
    palette.colors[index].name = *name;
  } else {
    palette.colors[index].name.clear();
  }
  savePaletteFile(palette);
  const EffectHooks& hooks = EffectHooks::get();
  // When the hook is set, the rebuild runs inside it; otherwise it runs directly.
  if (hooks.runUpdateSection) {
    hooks.runUpdateSection([this] { reloadPresetColor(); });
  } else {
    reloadPresetColor();
  }
}

// Writer exceptions become a translated error message and a false result instead of propagating.
bool PaletteManager::savePaletteFile(const Palette& palette) {
  try {
    PaletteDefine::savePaletteFile(palette);
    return true;
  } catch (const std::exception&) {
    System::ErrorReport::showError(Translate::TranslateService::translate(
        Translate::TranslateService::Kind::Message, L"パレットの保存に失敗しました"));
    return false;
  }
}

}  // namespace Effect
