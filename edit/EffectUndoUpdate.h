#pragma once

#include <memory>
#include <vector>

namespace Edit {
class UpdateSection;
}  // namespace Edit

namespace Effect {

class EffectBase;
class EffectItem;

// The values of an effect's items and its disable and lock flags (the folded flag is not kept). After the
// commit only the items that changed keep their clones, text items only their differing middles.
class EffectUndoUpdate {
 public:
  EffectUndoUpdate() = default;
  EffectUndoUpdate(EffectUndoUpdate&&) = default;
  EffectUndoUpdate& operator=(EffectUndoUpdate&&) = default;

  void capture(const EffectBase& effect);
  void restore(Edit::UpdateSection& section, const std::shared_ptr<EffectBase>& effect) const;
  static bool commit(EffectUndoUpdate& before, EffectUndoUpdate& after);
  // True when some item is kept and every kept item is the given one.
  bool hasOnlyEffectItem(const EffectBase& effect, const EffectItem& item) const;

  std::vector<std::unique_ptr<EffectItem>> items;
  bool disable = false;
  bool lock = false;
};

}  // namespace Effect
