/*
 * Keeps an effect's mask as one of three things: a figure index, a scene id or a path, with -1
 * marking the unused indices. toString and fromString turn a figure name, a scene name (resolved
 * through EffectHooks) or a path into that state and back. setSelectIndex, setScene and
 * setFilePath each clear the other two choices, so only one is in force at a time.
 */
#include "effect/EffectItemMaskSelect.h"

#include "effect/EffectHooks.h"
#include "effect/EffectItemFigureSelect.h"
#include "system/FileName.h"
#include "system/Text.h"

namespace Effect {

EffectItemMaskSelect::EffectItemMaskSelect(std::vector<EffectItem*>& owner, std::wstring label,
                                           EffectItemCheck* fitSceneLength)
    : EffectItem(owner, kMaskSelect, std::move(label)),
      figures(&EffectItemFigureSelect::getFigureList()),
      fitSceneLength(fitSceneLength) {}

void EffectItemMaskSelect::copyValue(const EffectItem& source) {
  const auto& other = dynamic_cast<const EffectItemMaskSelect&>(source);
  figureIndex = other.figureIndex;
  sceneId = other.sceneId;
  path = other.path;
}

bool EffectItemMaskSelect::equals(const EffectItem& other) const {
  const auto& item = dynamic_cast<const EffectItemMaskSelect&>(other);
  return figureIndex == item.figureIndex && sceneId == item.sceneId && path == item.path;
}

std::unique_ptr<EffectItem> EffectItemMaskSelect::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemMaskSelect(*this));
}

std::string EffectItemMaskSelect::toString() const {
  // Both indices at -1 means the path is in force. A scene whose name the hook cannot find gives
  // an empty string.
  if (figureIndex == -1 && sceneId == -1) return System::wideToUtf8(path);
  if (sceneId == -1) return System::wideToUtf8(figures->getText(figureIndex));
  const auto& findSceneName = EffectHooks::get().findSceneName;
  std::optional<std::wstring> name;
  if (findSceneName) name = findSceneName(sceneId);
  return name ? System::wideToUtf8(*name) : std::string();
}

void EffectItemMaskSelect::fromString(const std::string& text) {
  const std::wstring wide = System::utf8ToWide(text);
  // Figure names are tried before scene names, so a scene named like a figure is read back as that
  // figure.
  if (figures->contains(wide)) {
    setSelectIndex(figures->findValue(wide));
    return;
  }
  const auto& findSceneId = EffectHooks::get().findSceneId;
  if (findSceneId) {
    if (std::optional<int32_t> id = findSceneId(wide)) {
      setScene(*id);
      return;
    }
  }
  // Text that matches neither is taken as a path only if it contains a dot or begins with '*'. Any
  // other text leaves the item unchanged.
  if (!wide.empty() && (wide.find(L'.') != std::wstring::npos || wide[0] == L'*')) {
    path = wide;
    System::FileName::expandVariable(path);
    figureIndex = -1;
    sceneId = -1;
  }
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemMaskSelect::createControl(
    Component::EffectSetting& block, EffectBase& effect) {
  return makeControl(block, effect);
}

const std::wstring* EffectItemMaskSelect::getFilePath() const { return &path; }

void EffectItemMaskSelect::setFilePath(const std::wstring& newPath) {
  if (newPath.empty()) return;
  path = newPath;
  System::FileName::expandVariable(path);
  figureIndex = -1;
  sceneId = -1;
}

void EffectItemMaskSelect::setSelectIndex(int32_t value) {
  path.clear();
  sceneId = -1;
  figureIndex = figures->hasValue(value) ? value : figures->firstValue();
}

void EffectItemMaskSelect::setScene(int32_t id) {
  path.clear();
  const auto& findSceneName = EffectHooks::get().findSceneName;
  // The scene is kept only when the findSceneName hook exists and finds a name for id; otherwise
  // the first figure is chosen.
  if (findSceneName && findSceneName(id)) {
    sceneId = id;
    figureIndex = -1;
  } else {
    sceneId = -1;
    figureIndex = figures->firstValue();
  }
}

}  // namespace Effect
