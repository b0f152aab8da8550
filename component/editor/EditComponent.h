#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "component/editor/TimelineView.h"
#include "edit/EditHooks.h"
#include "edit/EditService.h"
#include "edit/FrameZoom.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/Service.h"
#include "window/ControlArea.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/TextButtonControl.h"

namespace Control {
class LayoutControl;
class RectControl;
class ScrollBarControl;
class TimeGaugeControl;
class ZoomGaugeControl;
}  // namespace Control

namespace Component {

class EditLayerHeaderControl;
class EditLayerObjectControl;

// The part of a control's row (top and height in client pixels) that it shows; none when nothing of it shows.
std::optional<Window::Rect> rowClip(const Window::WindowControl& control, int top, int height);

// The timeline window ("レイヤー編集"): the scene button, the time ruler, the layer header, the object area, the
// zoom gauge and the two scroll bars, over the view that the current scene keeps (top layer, left frame, zoom,
// cursor). One process-wide instance (System::Service<EditComponent>), made first of the component windows.
class EditComponent : public Window::WindowClientRenderTarget, public Edit::EditInstance, public Event::EventInstance {
 public:
  // The corner button naming the current scene: a click lists the scenes, the context menu is the scene menu.
  class SceneButtonControl : public Control::TextButtonControl {
   public:
    SceneButtonControl(Window::WindowControl& parent, EditComponent& owner);
    void procMouseHover() override;
    void procContextMenu(int x, int y) override;
    EditComponent& owner;
  };

  EditComponent();
  ~EditComponent() override;

  // The instance while it exists.
  static EditComponent* instance() { return System::Service<EditComponent>::get(); }

  Edit::Scene& scene() const { return *editService().getCurrentScene(); }
  // The current scene's view with this window's row height.
  TimelineView view() const;
  // The tempo grid of the current scene at its zoom (no grid while the grid is off).
  TempoGrid tempoGrid() const;

  // View operations (on the current scene).
  bool setDisplayLayer(int32_t top, bool force);
  bool setDisplayFrame(int32_t left, bool force);
  void setFrameZoom(const Edit::FrameZoom& zoom);
  void redraw(bool objectsChanged, bool layerChanged, bool frameChanged, bool cursorChanged, int32_t row);
  void setView(int32_t top, int32_t left, int32_t cursor);
  void refreshEdit(int32_t row);
  void refreshScene();
  void followCursor(int32_t frame);
  void seekByPosition(int x);
  void zoomAround(const Edit::FrameZoom& zoom, int64_t frame);
  void ensureLayerRows();
  // Playback follow for a presented frame of the player.
  void followPlayback(int32_t frame);

  // The main window's last pointer position with the object area's rectangle, while the pointer was over the
  // visible object area; none otherwise. What a paste without a given place (Ctrl+V, the edit menu) goes by.
  std::optional<Edit::TimelinePointer> pointer() const;

  // Runs the painting inside one draw level over the window (nothing while it is hidden).
  void inDrawLevel(const std::function<void()>& paint);

  // The options of the window menu.
  void toggleTempoGrid();
  void showTempoGridDialog();

  void procPaint() override;
  void procMove() override;
  void appendWindowMenu(Window::BaseMenu& menu) override;

  // Settings group "Edit" (the timeline's keys).
  System::Config config{"Edit"};
  int displayLayerRange = 1;
  int tempoGridShown = 0;
  float tempoBeatPerMinute = 120.0f;
  int tempoBeatTime = 4;
  float tempoOffsetTime = 0.0f;
  int showMoveObjectTime = 1;

 private:
  System::Config::Int displayLayerRangeParameter_{config, "DisplayLayerRange", &displayLayerRange, 1};
  System::Config::Int tempoGridParameter_{config, "TempoGrid", &tempoGridShown, 0};
  System::Config::Float tempoBeatPerMinuteParameter_{config, "TempoBeatPerMinute", &tempoBeatPerMinute, 120.0f};
  System::Config::Int tempoBeatTimeParameter_{config, "TempoBeatTime", &tempoBeatTime, 4};
  System::Config::Float tempoOffsetTimeParameter_{config, "TempoOffsetTime", &tempoOffsetTime, 0.0f};
  System::Config::Int showMoveObjectTimeParameter_{config, "ShowMoveObjectTime", &showMoveObjectTime, 1};
  System::Config::AutoSave autoSave_{config};

 public:
  // Style metrics.
  int gaugeHeight;
  int headerWidth;
  int layerHeight;
  int scrollBarSize;

  int32_t visibleLayerCount = 0;
  int32_t visibleFrameCount = 0;
  int32_t layerExtent = 0;
  int32_t frameExtent = 0;
  int32_t lastDrawnCursor = -1;

  Window::ControlArea controls;
  std::unique_ptr<Control::LayoutControl> mainArea;
  std::unique_ptr<Control::LayoutControl> topStrip;
  std::unique_ptr<Control::LayoutControl> layerStrip;
  std::unique_ptr<Control::LayoutControl> bottomStrip;
  std::unique_ptr<Control::ScrollBarControl> verticalBar;
  std::unique_ptr<Control::RectControl> corner;
  std::unique_ptr<SceneButtonControl> sceneButton;
  std::unique_ptr<Control::TimeGaugeControl> timeGauge;
  std::unique_ptr<EditLayerHeaderControl> layerHeader;
  std::unique_ptr<EditLayerObjectControl> objectArea;
  std::unique_ptr<Control::ZoomGaugeControl> zoomGauge;
  std::unique_ptr<Control::ScrollBarControl> horizontalBar;

 private:
  void showSceneMenu();
  // Paints the children in layout order inside one draw level.
  void paintChildren();
  // Tells the listeners installed by this window whether it still exists.
  std::shared_ptr<EditComponent*> alive_;
};

}  // namespace Component
