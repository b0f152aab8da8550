#pragma once

#include <memory>
#include <string>

#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "window/WindowControlRenderTarget.h"
#include "window/control/ControlResource.h"

namespace Effect {
class EffectService;
class Palette;
class PaletteManager;
}  // namespace Effect

namespace Component {

class EffectColorSettingComponent;

// The colour window's palette: one palette of the palette manager as an 8 x 8 grid. A click takes a cell's colour
// into the window; the cell menu stores the window's colour into a cell, copies and pastes cells through the
// window's copy buffer and names or unnames a cell as a preset colour. The header's palette button switches
// palettes and creates new ones. Changes are saved to the palette's file through the manager.
class EffectColorPaletteControl : public Window::WindowControlRenderTarget,
                                  public Edit::EditInstance,
                                  public Undo::UndoInstance {
 public:
  static constexpr int kColumns = 8;

  EffectColorPaletteControl(Window::ControlArea& area, EffectColorSettingComponent& window);
  ~EffectColorPaletteControl() override;

  // Shows the palette of that name, or the manager's first palette when none has it; the window's
  // "SelectPalette" names the palette shown.
  void setPalette(const std::wstring& name);
  // The palette menu: every palette (the shown one checked) and "新しいパレットを作成".
  void selectPalette();
  // Asks for a name and makes a palette of the shown palette's colours, without preset names.
  void createPalette();
  // Asks for entry index's preset name and menu label.
  void editPresetName(int index);
  // The cell under a point of the control (0..63), each axis clamped to the grid.
  int cellAt(int x, int y) const;

  void procMouseMove(int x, int y) override;
  void procLeftDown(int x, int y) override;
  void procMouseLeave() override;
  void procContextMenu(int x, int y) override;
  void procMouseHover() override;
  void procPaint() override;

  EffectColorSettingComponent& window;
  std::shared_ptr<Effect::Palette> palette;
  int hoverIndex = -1;
  bool menuOpen = false;

 private:
  Effect::PaletteManager& manager();
  // Saves the shown palette and rebuilds the preset colours inside an update section; repaints.
  void savePalette();

  System::ServiceRef<Effect::EffectService> effects_;
  Control::ControlResource::Ref fontResource;
};

}  // namespace Component
