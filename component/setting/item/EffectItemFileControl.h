#pragma once

#include <string>

#include "component/setting/item/EffectItemLabelValueControl.h"
#include "effect/EffectItemFile.h"

namespace Component {

// A file path chosen with the label's file dialog (or dropped on the block). A file is one undo step of the
// target object, told to the effect; cancelling the dialog clears the path only for items that ask for it.
class EffectItemFileControl : public EffectItemLabelValueControl<Effect::EffectItemFile> {
 public:
  EffectItemFileControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                        Effect::EffectItem& item);

  // The path with its leading path variable expanded; the empty path too.
  void updateFile(const std::wstring& path) override;
  // The file dialog from the item's path with its filter.
  void choose() override;
  // The path's file name; for an empty path the item's caption, or "未選択".
  std::wstring valueText() const override;
};

}  // namespace Component
