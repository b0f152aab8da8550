#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "edit/UndoService.h"
#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"
#include "window/control/LayoutControl.h"
#include "window/control/RectControl.h"

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Component {

class EffectItemBaseControl;
class EffectSettingHeader;
class SettingComponent;

// One block of the object setting window: the header row (fold button, title, the small buttons) and one control
// per item of its effect (an input effect's block also shows its output effect's items, first). It carries the
// effect's context menu, reorders a filter among its neighbouring filters by dragging (one undo step per drag),
// hands a dropped file to its file item, and is highlighted while dragged or while its menu is open.
class EffectSetting : public Window::WindowControlRenderTarget, public Undo::UndoInstance {
 public:
  EffectSetting(Window::ControlArea& area, SettingComponent& window, std::shared_ptr<Effect::EffectBase> effect,
                std::shared_ptr<Effect::EffectBase> outputEffect = {});
  ~EffectSetting() override;

  // Deletes the item controls and, unless the effect is folded, makes them again.
  void createItemControls();
  // The first item control of the item, or null.
  EffectItemBaseControl* findItemControl(const Effect::EffectItem* item) const;
  // The first item control whose item is a file (kind 6) or a figure choice (kind 13), or null.
  EffectItemBaseControl* findFileControl() const;
  // The block's shared pointer of one of its two effects (the item controls keep it).
  const std::shared_ptr<Effect::EffectBase>& sharedEffect(const Effect::EffectBase& which) const;

  void showMenu();
  // The switch button's menu: the effects of the same label that can take this block's effect's place.
  void showSwitchMenu();
  // Resets the block's effects to their registered defaults (one undo step).
  void setDefaultSetting();
  void toggleFold();
  void toggleFoldAll();
  // Whether the block's effect can be dragged among the filters (it and a neighbour are filters).
  bool canMove() const;
  // The height of the header row.
  int32_t headerRowHeight() const;

  // The background every control of a block paints first: inset "GroupingSelect" while the effect's block is
  // highlighted, else "GroupingHover" under the mouse, else "Grouping".
  static void paintEffectControlBackground(Window::WindowControlRenderTarget& control,
                                           const Effect::EffectBase* effect);
  // The effect of the highlighted block (at most one), compared by identity only.
  static const Effect::EffectBase* highlightedEffect;

  void procMouseDrag(int dx, int dy) override;
  void procLeftDown(int x, int y) override;
  void procCaptureRelease() override;
  void procCaptureCancel() override;
  void procContextMenu(int x, int y) override;
  bool procDragOver(int x, int y, Window::DropData& drop) override;
  bool procDrop(int x, int y, Window::DropData& drop) override;
  void procPaint() override;
  void procMove() override;

  SettingComponent& window;
  bool undoStarted = false;
  bool highlighted = false;
  std::shared_ptr<Effect::EffectBase> effect;
  std::shared_ptr<Effect::EffectBase> outputEffect;
  Window::ControlArea controlArea;
  std::unique_ptr<Control::LayoutControl> headerRow;
  std::unique_ptr<Control::RectControl> separator;
  std::unique_ptr<EffectSettingHeader> header;
  std::vector<std::shared_ptr<EffectItemBaseControl>> itemControls;

 private:
  void setHighlight(bool on);
  // The press ends: the drag's undo step is committed, the highlight cleared.
  void endPress();
  // One swap with the neighbouring block (down: +1, up: -1), inside its own section.
  void swapWith(int32_t direction);
  // Whether dropped files suit the block's file item; the control when they do.
  EffectItemBaseControl* acceptingFileControl(const Window::DropData& drop) const;
  // The press's client y, to measure the drag from the block's top edge as the block moves.
  int32_t pressClientY_ = 0;
};

}  // namespace Component
