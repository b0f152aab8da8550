#pragma once

#include <memory>

#include "component/editor/ListenerGuard.h"
#include "edit/EditService.h"
#include "render/player/MoviePlayerInstance.h"
#include "system/EventService.h"
#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {
class IconButtonControl;
class LayoutControl;
class RepeatClickButtonControl;
class TrackBarControl;
}  // namespace Control

namespace Component {

class PreviewControl;
class TimeCounterControl;
class VolulmeButtonControl;
class ZoomButtonControl;

// The strip at the bottom of the preview window: the time counter, the seek bar over the scene's frames (marking
// the frames the timeline shows), play and step buttons, and the volume and zoom buttons. It keeps no frame state
// of its own: every update reads the current scene.
class PlayerNavigateControl : public Window::WindowControlRenderTarget,
                              public Edit::EditInstance,
                              public Event::EventInstance,
                              public Render::MoviePlayerInstance {
 public:
  PlayerNavigateControl(Window::ControlArea& area, int x, int y, int w, int h, PreviewControl& preview);
  ~PlayerNavigateControl() override;

  // The seek bar and the counter brought up to the scene, then the buttons.
  void updatePosition();
  // Enables the step buttons that can move the cursor.
  void updateButtons();
  // Plays, or stops while the scene plays.
  void togglePlay();
  // The cursor moved by a number of frames within the scene, with the frame listeners told.
  void stepFrame(int32_t delta);

  void procPaint() override;
  void procMove() override;
  void procContextMenu(int x, int y) override;

  int barHeight;
  int counterWidth = 0;
  Window::ControlArea children;
  std::unique_ptr<Control::LayoutControl> layoutArea;
  std::unique_ptr<TimeCounterControl> counter;
  std::unique_ptr<Control::TrackBarControl> seekBar;
  std::unique_ptr<Control::LayoutControl> buttonBox;
  std::unique_ptr<Control::LayoutControl> secondBox;
  std::unique_ptr<VolulmeButtonControl> volumeButton;
  std::unique_ptr<ZoomButtonControl> zoomButton;
  // The step buttons sit in the button box's own area.
  std::unique_ptr<Window::ControlArea> buttonArea;
  std::unique_ptr<Control::IconButtonControl> playButton;
  std::unique_ptr<Control::RepeatClickButtonControl> previousButton;
  std::unique_ptr<Control::RepeatClickButtonControl> nextButton;
  std::unique_ptr<Control::IconButtonControl> previousSectionButton;
  std::unique_ptr<Control::IconButtonControl> nextSectionButton;

 private:
  void onPlayState(bool playing);
  void onTimelineRange(int left, int count);
  ListenerGuard guard_;
};

}  // namespace Component
