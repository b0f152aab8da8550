#pragma once

#include "effect/EffectItemSelect.h"

namespace Effect {

class EffectItemCheck;

// The mask of an effect: a figure, a scene or an image path ("*" followed by a name is a buffer of the frame's
// resource cache). Exactly one is in force: figureIndex when 0 or more, else sceneId when 0 or more, else path.
class EffectItemMaskSelect : public EffectItem {
 public:
  using SharedList = EffectItemSelect::SharedList;

  EffectItemMaskSelect(std::vector<EffectItem*>& owner, std::wstring label,
                       EffectItemCheck* fitSceneLength = nullptr);

  void copyValue(const EffectItem& source) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;
  const std::wstring* getFilePath() const override;
  // An empty path is ignored; otherwise the path is in force.
  void setFilePath(const std::wstring& path) override;

  // Chooses a figure: the value when the figure list has it, else the first figure.
  void setSelectIndex(int32_t value);
  // Chooses a scene of the open project; an absent scene chooses the first figure instead.
  void setScene(int32_t sceneId);

  const SharedList* figures;  // the figure names (EffectItemFigureSelect::getFigureList)
  int32_t figureIndex = 1;
  int32_t sceneId = -1;
  std::wstring path;
  // The effect's check that stretches a scene mask over the object's length, or null.
  EffectItemCheck* fitSceneLength;

 protected:
  EffectItemMaskSelect(const EffectItemMaskSelect& other) = default;
};

}  // namespace Effect
