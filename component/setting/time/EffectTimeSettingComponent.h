#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "component/setting/EffectItemTarget.h"
#include "edit/EditService.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/Service.h"
#include "window/ControlArea.h"
#include "window/WindowClientRenderTarget.h"

namespace Edit {
class Object;
class UpdateSection;
}  // namespace Edit

namespace Effect {
class EffectItemNumber;
}  // namespace Effect

namespace Component {

class EffectTimeSettingControl;
class EffectTimeSettingHeader;

// The docked window "時間制御編集": the time-control curve of one numeric item whose movement uses time
// control, edited in the curve editor below a header with the target's name. The target follows the focused
// object (its first time-controlled item) while the window is shown, and is set on request by the number
// control, by the movement command (when "ShowWindowTargetMovement" is on) and by the header's target menu.
// Curves are saved and loaded as movement-parameter presets. One process-wide instance
// (System::Service<EffectTimeSettingComponent>), made by the program entry after the colour window.
class EffectTimeSettingComponent : public Edit::EditInstance,
                                   public Event::EventInstance,
                                   public Window::WindowClientRenderTarget {
 public:
  EffectTimeSettingComponent();
  ~EffectTimeSettingComponent() override;

  // The instance, or null while none exists.
  static EffectTimeSettingComponent* instance() { return System::Service<EffectTimeSettingComponent>::get(); }

  // Targets the item in the object's chain and shows the window (making room for it); nothing when no effect
  // of the object holds the item. The target's effect is used when it holds the item.
  void setTarget(const EffectItemTarget<Effect::EffectItemNumber>& target);
  void setTarget(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber* item);
  // The automatic choice on a focus change: the first time-controlled number item of the object's first effect
  // (its second when the first is an input); no target while the window is hidden or nothing is focused.
  void retargetFocusObject(const std::shared_ptr<Edit::Object>& object);
  // The header's title: the target's label and movement, or "時間制御" greyed.
  void updateTitle();
  // The target menu: one radio entry per time-controlled item of the focused object (one per link group).
  void showTargetMenu();
  // The preset menu of the header's button: the presets, then "現在の設定でプリセットを作成".
  void showPresetMenu();
  // Saves the curve as a preset "%Default%/<name>.params" and loads the presets again.
  void showPresetDialog();
  // Hides the window and lays the main window out again.
  void close();
  // The label of a target: the effect's display name (the source's for an output) and the names of the items
  // of its link group starting at the item, as "name [X,Y,Z]".
  static std::wstring targetLabel(const Edit::Object& object, const Effect::EffectBase& effect,
                                  const Effect::EffectItemNumber& item);
  // The window's part of the end of an update section that asks the time-control window to refresh.
  void refreshFromSection(const Edit::UpdateSection& section);

  void procPaint() override;
  void procMove() override;
  void appendWindowMenu(Window::BaseMenu& menu) override;

  // The settings group "Window.setting.time".
  System::Config config{"Window.setting.time"};
  int displaySectionPosition = 0;
  int showWindowTargetMovement = 1;

 private:
  System::Config::Int parameters_[2] = {
      {config, "DisplaySectionPosition", &displaySectionPosition, 0},
      {config, "ShowWindowTargetMovement", &showWindowTargetMovement, 1},
  };
  System::Config::AutoSave autoSave_{config};

 public:
  int32_t headerHeight;
  Window::ControlArea controlArea;
  std::unique_ptr<EffectTimeSettingHeader> header;
  std::unique_ptr<EffectTimeSettingControl> curveControl;

 private:
  void onFrameChanged(int frame);
  void onSceneChanged(int sceneId);
  // Makes the target and updates the title.
  void takeTarget(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                  Effect::EffectItemNumber* item);
  void dropTarget();
  std::function<void(Edit::UpdateSection&)> previousRefresh_;
  std::shared_ptr<EffectTimeSettingComponent*> alive_;
};

}  // namespace Component
