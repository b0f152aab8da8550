#pragma once

#include <memory>
#include <vector>

#include "effect/EffectItemNumber.h"

namespace Effect {

// "目標レイヤー" of the camera control: a number item naming the layer whose object the camera's target follows
// (1 the first layer, 0 none). Its three hidden number items hold, per stored point, the sampled position of the
// followed object; they live in the item's own list, are never saved or shown, and take the layer item's point
// structure so that the followed position moves between points as the layer number does.
class EffectItemLayerObject : public EffectItemNumber {
 public:
  EffectItemLayerObject(std::vector<EffectItem*>& owner, std::wstring label);

  std::unique_ptr<EffectItem> clone() const override;

  // Gives the hidden items this item's values count, movement, parameters, curve and flags.
  void copyStructureToHidden();

  std::vector<EffectItem*> hiddenItems;
  EffectItemNumber hiddenX{hiddenItems, L"X", 0, -100000, 100000, 0.01};
  EffectItemNumber hiddenY{hiddenItems, L"Y", 0, -100000, 100000, 0.01};
  EffectItemNumber hiddenZ{hiddenItems, L"Z", 0, -100000, 100000, 0.01};

 protected:
  // A copy of the layer item with hidden items of its own.
  EffectItemLayerObject(const EffectItemLayerObject& other);
};

}  // namespace Effect
