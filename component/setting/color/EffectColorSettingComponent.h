#pragma once

#include <memory>
#include <string>

#include "component/setting/EffectItemTarget.h"
#include "component/setting/SectionRefresh.h"
#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "system/Color.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "window/ControlArea.h"
#include "window/WindowClientRenderTarget.h"

namespace Effect {
class EffectItemColor;
}

namespace Component {

class EffectColorCircleControl;
class EffectColorInputHSVControl;
class EffectColorInputRGBControl;
class EffectColorPaletteControl;
class EffectColorPreviewControl;
class EffectColorSettingHeader;

// The colour setting window ("色設定"): edits one colour item of one effect of one object, its target, through a
// preview of the new and old colour, RGB and HSV sliders, a hue circle, a palette and a screen pick. Every change
// is written into the item at once as an undoable step; a drag over a slider or the circle is one step. Without a
// target it is a colour chooser whose colour goes nowhere. One process-wide instance (System::Service); the
// colour item controls open it on their item, and the end of an update section asks it to re-read its target.
class EffectColorSettingComponent : public Window::WindowClientRenderTarget,
                                    public Edit::EditInstance,
                                    public Event::EventInstance,
                                    public Undo::UndoInstance {
 public:
  using Target = EffectItemTarget<Effect::EffectItemColor>;

  EffectColorSettingComponent();
  ~EffectColorSettingComponent() override;

  // Follows the focused object: its first effect's first colour item becomes the target while the window is
  // shown; otherwise (hidden, no object, no such item) the target is dropped.
  void setTargetObject(const std::shared_ptr<Edit::Object>& object);
  // Edits the item, found in the target object's chain (nothing happens when no effect there holds it): the old
  // colour becomes the item's, the window is refreshed and, when hidden, shown.
  void setTargetItem(const Target& target);
  // The header's title: the target's title, or "色設定" greyed without a target.
  void updateTitle();
  // Re-reads the target item's colour (after edits made elsewhere, undo and redo); the old colour stays.
  void refreshTarget();
  // Takes a colour unless its 8-bit form equals the current one; hue, saturation and value follow by the keep
  // rules (a grey keeps its hue, black its saturation).
  void setColor(const System::ColorRGBA& next);
  // Takes hue, saturation and value as they stand (the sliders and the circle); the colour follows. Then
  // applyColor.
  void setHSV(const System::ColorHSV& next);
  // Writes the current colour into the target item (one undo step unless a drag's step is open).
  void applyColor();
  // The start and end of a drag's undo step (sliders, circle); nothing without a target.
  void beginEdit();
  void endEdit();
  // Repaints the preview, the circle and both inputs.
  void redraw();
  // The preview's click on the old colour: old and new change places, one undo step.
  void swapColors();
  // The target's title: its effect's name (the first effect's for an output effect) and the item's label.
  std::wstring targetTitle() const;
  // The header's click: a menu of the focused object's colour items.
  void showTargetMenu();
  // The header's screen pick ended: with a colour it is taken and written.
  void colorPicked(const uint8_t* rgb);

  void procPaint() override;
  void procMove() override;
  void appendWindowMenu(Window::BaseMenu& menu) override;

  Target target;
  System::ColorRGBA color;
  System::ColorRGBA oldColor;
  System::ColorRGBA copyColor;
  System::ColorHSV hsv;

  // Settings group "Window.setting.color".
  int circleAngle = 60;
  std::wstring selectedPalette;

  int itemHeight;   // "SettingItemHeight"
  int marginWidth;  // "SettingItemMarginWidth"

  Window::ControlArea controlArea;
  std::unique_ptr<EffectColorSettingHeader> header;
  std::unique_ptr<EffectColorPreviewControl> preview;
  std::unique_ptr<EffectColorInputRGBControl> inputRGB;
  std::unique_ptr<EffectColorCircleControl> circle;
  std::unique_ptr<EffectColorInputHSVControl> inputHSV;
  std::unique_ptr<EffectColorPaletteControl> palette;

 private:
  void refreshInputs();
  // The undo record of the window's colours (current and old).
  void pushColorRecord();

  System::Config config_{"Window.setting.color"};
  System::Config::Int circleAngleParameter_{config_, "ColorCircleAngle", &circleAngle, 60};
  System::Config::String selectPaletteParameter_{config_, "SelectPalette", &selectedPalette, L""};
  System::Config::AutoSave autoSave_{config_};
  // Tells the undo records and the listeners whether the window still exists.
  std::shared_ptr<EffectColorSettingComponent*> alive_;
  SectionRefresh refresh_;
};

}  // namespace Component
