#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "edit/EditService.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/Service.h"
#include "window/ControlArea.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/LayoutControl.h"
#include "window/control/ScrollBarControl.h"

namespace Edit {
class Object;
class UpdateSection;
}  // namespace Edit

namespace Window {
class BaseMenu;
}  // namespace Window

namespace Component {

class EffectSetting;
class SettingHeader;

// The object setting window: every item of the focused object's effects, one block per effect of the chain
// (an input effect shares its block with its output effect) under a header with the object's section gauge,
// scrolled vertically. It follows the focus, the cursor frame, object changes and the current scene through the
// event service, and takes its part of the end of every update section (rebuild, section reset, panel refresh).
// The numeric controls show and edit the values of `shownPoint`, derived from the cursor's place in the object.
// One process-wide instance (System::Service<SettingComponent>), made by the program entry after the timeline.
class SettingComponent : public Edit::EditInstance,
                         public Event::EventInstance,
                         public Window::WindowClientRenderTarget {
 public:
  SettingComponent();
  ~SettingComponent() override;

  // The instance, or null while none exists.
  static SettingComponent* instance() { return System::Service<SettingComponent>::get(); }

  // Shows another object (empty: none); false when it is already shown.
  bool setTargetObject(const std::shared_ptr<Edit::Object>& object);
  // The section state of the target for a frame; nothing without a target.
  void updateSectionState(int32_t frame);
  // Deletes every block and builds the blocks of the target's chain.
  void rebuildEffectSettings();
  // Stacks the blocks and their item controls; sets totalHeight.
  void layoutEffectSettings();
  void setScrollPosition(int32_t pos);
  // Every item control shows the values of the current point; repaints.
  void refreshItemSection();
  // Shows the values at a frame without moving the cursor (a section point picked in the preview).
  void refresh(int32_t frame);
  void scrollTo(int32_t pos);
  // Lays the blocks out again, moves the controls and repaints (after folding or reordering).
  void relayout();
  // Appends the "オプション" sub-menu and the window placement items.
  void showOptionMenu(Window::BaseMenu& menu);
  // The window's part of the end of an update section: rebuild, section reset, panel refresh.
  void refreshFromSection(const Edit::UpdateSection& section);
  // The index of a block, -1 when it is not one of the window's.
  int32_t indexOf(const EffectSetting* block) const;

  void onFocusChanged(const std::shared_ptr<Edit::Object>& object);
  void onObjectChanged(const std::shared_ptr<Edit::Object>& object);
  void onFrameChanged(int32_t frame);
  void onSceneChanged(int32_t sceneId);

  void procMouseDrag(int dx, int dy) override;
  void procRightDown(int x, int y) override;
  void procWheel(int x, int y, int delta) override;
  void procPaint() override;
  void procMove() override;
  void appendWindowMenu(Window::BaseMenu& menu) override;

  // The settings group "Setting".
  System::Config config{"Setting"};
  int sectionViewMode = 2;
  int slideMouseHidden = 0;
  int sliderButtonHidden = 0;
  int sliderCursorHidden = 0;

 private:
  System::Config::Int parameters_[4] = {
      {config, "SectionViewMode", &sectionViewMode, 2},
      {config, "SlideMouseHidden", &slideMouseHidden, 0},
      {config, "SliderButtonHidden", &sliderButtonHidden, 0},
      {config, "SliderCursorHidden", &sliderCursorHidden, 0},
  };
  System::Config::AutoSave autoSave_{config};

 public:
  int32_t shownPoint = 0;
  int32_t nearestPoint = 0;
  int32_t sectionCount = 0;
  std::shared_ptr<Edit::Object> target;
  int32_t totalHeight = 0;
  int32_t headerHeight;
  int32_t dragScrollStart = 0;

  Window::ControlArea controlArea;
  std::unique_ptr<SettingHeader> header;
  std::unique_ptr<Control::LayoutControl> blockLayout;
  std::unique_ptr<Window::ControlArea> blockArea;
  std::unique_ptr<Control::ScrollBarControl> scrollBar;
  std::vector<std::unique_ptr<EffectSetting>> blocks;

 private:
  // The row pitch R of the scroll step and margin.
  static int32_t rowPitch();
  // One draw level over the whole window, so that a group of repaints reaches the screen at once.
  DrawScope windowDrawScope();
  // A changed option: rebuild and repaint.
  void applyOption();
  // Publishes the target and its shown point for the render threads (the anchors of the shown object).
  void publishShownPoint();
  // Deletes the blocks; the undo of a reorder drag of a deleted block is committed first.
  void clearBlocks();
  std::function<void(Edit::UpdateSection&)> previousRefresh_;
  // Read by the render threads, which compare the object by identity only.
  std::atomic<const Edit::Object*> publishedTarget_{nullptr};
  std::atomic<int32_t> publishedPoint_{0};
  std::shared_ptr<SettingComponent*> alive_;
};

}  // namespace Component
