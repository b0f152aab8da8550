/*
 * The player bar holds a time counter, a seek bar, five glyph buttons for play, frame step and
 * section step, and a volume and a zoom button. The glyph buttons live in a second control area
 * sharing the button box's rectangles, so procMove and procPaint go through both areas. Listeners
 * bound through guard_ keep the play glyph, the seek bar, the counter and the buttons' enabled
 * states in step with the player and the current scene.
 */
#include "component/editor/PlayerNavigateControl.h"

#include <algorithm>

#include "component/editor/TimeCounterControl.h"
#include "component/editor/VolulmeButtonControl.h"
#include "component/editor/ZoomButtonControl.h"
#include "edit/EditCommand.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "system/SettingService.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/IconButtonControl.h"
#include "window/control/IconShape.h"
#include "window/control/LayoutControl.h"
#include "window/control/PaintScope.h"
#include "window/control/RepeatClickButtonControl.h"
#include "window/control/TrackBarControl.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

// The play button's glyph while the scene plays.
const float kStopRectangle[4] = {0.3f, 0.25f, 0.7f, 0.75f};
const Control::IconShape kStopShape{nullptr, kStopRectangle, nullptr, 0};

void place(Window::WindowControl& control, int x, int width) {
  control.specX = x;
  control.specY = 0;
  control.specW = width;
  control.specH = 0;
}

// A layout takes no mouse input itself.
void unregister(Window::WindowControl& layout) { layout.mouseService.unregisterMouse(&layout); }

}  // namespace

PlayerNavigateControl::PlayerNavigateControl(Window::ControlArea& area, int x, int y, int w, int h,
                                             PreviewControl& preview)
    : WindowControlRenderTarget(area, x, y, w, h),
      barHeight(h),
      children(depth, &visibleRect, &fullRect) {
  contextMenuEnabled = true;
  const int H = barHeight;
  layoutArea = std::make_unique<Control::LayoutControl>(children, 8, 0, -8, 0);
  unregister(*layoutArea);
  counter = std::make_unique<TimeCounterControl>(*layoutArea, 0, 0, 1, 0);
  // The seek bar's x is set 8 pixels past the counter's measured width.
  counterWidth = counter->measureWidth();
  counter->specW = counterWidth;
  // Offsets scale with the bar height: with H 48, the seek bar's width spec is −264, the button
  // box's x is −256 and its width −64 (8 in from top and bottom), and the second box's x is −56,
  // holding volume and zoom.
  seekBar = std::make_unique<Control::TrackBarControl>(*layoutArea, counterWidth + 8, 0, -(7 * H - 72), 0);
  buttonBox = std::make_unique<Control::LayoutControl>(*layoutArea, -(7 * H - 80), 8, -(2 * H - 32), -8);
  unregister(*buttonBox);
  secondBox = std::make_unique<Control::LayoutControl>(*layoutArea, -(2 * H - 40), 12, 0, -12);
  unregister(*secondBox);
  volumeButton = std::make_unique<VolulmeButtonControl>(*secondBox, 0, 0, H - 24, 0);
  zoomButton = std::make_unique<ZoomButtonControl>(*secondBox, H - 16, 0, H - 24, 0, preview);

  // A separate area on the button box's depth and rectangles, so procMove and procPaint update it
  // beside `children`.
  buttonArea = std::make_unique<Window::ControlArea>(buttonBox->depth, &buttonBox->visibleRect, &buttonBox->fullRect);
  // Each glyph button is H−16 wide at a multiple of H−8: with H 48 at 0, 40, 80, 120 and 160,
  // leaving 8 pixels between them.
  playButton = std::make_unique<Control::IconButtonControl>(*buttonArea, 0, H - 16, Control::IconPlayShape, false);
  previousButton = std::make_unique<Control::RepeatClickButtonControl>(*buttonArea, Control::IconStepBackShape);
  place(*previousButton, H - 8, H - 16);
  nextButton = std::make_unique<Control::RepeatClickButtonControl>(*buttonArea, Control::IconStepForwardShape);
  place(*nextButton, 2 * H - 16, H - 16);
  previousSectionButton =
      std::make_unique<Control::IconButtonControl>(*buttonArea, 3 * H - 24, H - 16, Control::IconDoubleLeftShape, false);
  nextSectionButton =
      std::make_unique<Control::IconButtonControl>(*buttonArea, 4 * H - 32, H - 16, Control::IconDoubleRightShape, false);

  // Unframed glyphs drawn straight over the bar: each button clears its own square first, or the play glyph
  // would be drawn over the stop glyph it replaces (and a paler disabled glyph over a bright one).
  Control::IconButtonControl* const buttons[] = {playButton.get(), previousButton.get(), nextButton.get(),
                                                 previousSectionButton.get(), nextSectionButton.get()};
  for (Control::IconButtonControl* button : buttons) button->backgroundBrush = brushes.background.get();
  playButton->toolTip = L"プレビュー再生・停止";
  previousButton->toolTip = L"前のフレームに移動";
  nextButton->toolTip = L"次のフレームに移動";
  previousSectionButton->toolTip = L"前のセクションに移動";
  nextSectionButton->toolTip = L"次のセクションに移動";
  playButton->onClick = [this](Control::ButtonControl&) { togglePlay(); };
  previousButton->onClick = [this](Control::ButtonControl&) { stepFrame(-1); };
  nextButton->onClick = [this](Control::ButtonControl&) { stepFrame(1); };
  previousSectionButton->onClick = [](Control::ButtonControl&) { Edit::EditCommand::moveCursorPrevSection(); };
  nextSectionButton->onClick = [](Control::ButtonControl&) { Edit::EditCommand::moveCursorNextSection(); };
  seekBar->onSeek = [this](Control::TrackBarControl&, int position) { editService().setCurrentFrame(position); };
  // Lays out both areas before the first updatePosition paints.
  procMove();

  Event::EventService& events = eventService();
  events.playStateListeners.push_back(guard_.bind([this](bool playing) { onPlayState(playing); }));
  events.timelineRangeListeners.push_back(guard_.bind([this](int left, int count) { onTimelineRange(left, count); }));
  events.currentFrameListeners.push_back(guard_.bind([this](int) { updatePosition(); }));
  events.renderFrameListeners.push_back(guard_.bind([this](Render::RenderTaskType type, int) {
    // Only playback renders move the position; other render tasks leave the bar as it is.
    if (type == Render::RenderTaskType::Playback) updatePosition();
  }));
  events.focusObjectListeners.push_back(guard_.bind([this](std::shared_ptr<Edit::Object>&) { updateButtons(); }));
  events.currentSceneListeners.push_back(guard_.bind([this](int) { updatePosition(); }));
  // Sets the bar, the counter and the button states for the current scene at once.
  updatePosition();
}

PlayerNavigateControl::~PlayerNavigateControl() {
  // Children are released in reverse order of creation, each before the area or layout it was
  // built in.
  nextSectionButton.reset();
  previousSectionButton.reset();
  nextButton.reset();
  previousButton.reset();
  playButton.reset();
  buttonArea.reset();
  zoomButton.reset();
  volumeButton.reset();
  secondBox.reset();
  buttonBox.reset();
  seekBar.reset();
  counter.reset();
  layoutArea.reset();
}

void PlayerNavigateControl::togglePlay() {
  // The player's own state, as the Display menu's key reads it: the scene's flag belongs to the scene that
  // played, which need not be the current one.
  if (playerService.isPlaying()) {
    playerService.stop();
  } else {
    playerService.play();
  }
}

void PlayerNavigateControl::stepFrame(int32_t delta) {
  // Summed in 64 bits and clamped to 0 through INT32_MAX: stepping back from frame 0 stays at 0
  // and no step wraps. The scene's length is not a bound here.
  const int64_t frame = int64_t(editService().getCurrentScene()->cursorFrame) + delta;
  editService().setCurrentFrame(static_cast<int32_t>(std::clamp<int64_t>(frame, 0, INT32_MAX)));
}

void PlayerNavigateControl::onPlayState(bool playing) {
  playButton->icon = playing ? kStopShape : Control::IconPlayShape;
  playButton->procPaint();
}

void PlayerNavigateControl::onTimelineRange(int left, int count) {
  const int64_t end = int64_t(left) + count;
  // An unchanged range neither sets nor repaints the bar; the end is computed in 64 bits and
  // capped at INT32_MAX.
  if (left == seekBar->rangeStart && end == seekBar->rangeEnd) return;
  seekBar->setRange(left, static_cast<int>(std::min<int64_t>(end, INT32_MAX)));
  seekBar->procPaint();
}

void PlayerNavigateControl::updatePosition() {
  const Edit::Scene& scene = *editService().getCurrentScene();
  const int32_t last = scene.length;
  const int32_t shown = TimeCounterControl::shownFrame(scene);
  int32_t rangeStart = 0, rangeEnd = 0;
  // While the scene plays the bar gets the range 0 to 0. When stopped, the range runs from
  // displayFrame for displayFrameCount frames.
  if (!scene.playing) {
    rangeStart = scene.displayFrame;
    rangeEnd = static_cast<int32_t>(std::min<int64_t>(int64_t(scene.displayFrame) + scene.displayFrameCount, INT32_MAX));
  }
  Control::TrackBarControl& bar = *seekBar;
  // The bar is reset only when position, range or length differs, with its limits ordered so a
  // negative length still gives minimum ≤ maximum.
  if (shown != bar.position || rangeStart != bar.rangeStart || rangeEnd != bar.rangeEnd || last != bar.maximum) {
    bar.setPosition(shown);
    bar.setLimits(std::min(last, 0), std::max(last, 0));
    bar.setRange(bar.rangeStart, bar.rangeEnd);
    bar.setRange(rangeStart, rangeEnd);
  }
  // Paints only when the control has a visible area, in one draw scope covering the whole control.
  if (visibleRect.width > 0 && visibleRect.height > 0) {
    DrawScope scope(*this, fullRect.left, fullRect.top, fullRect.left + fullRect.width, fullRect.top + fullRect.height,
                    true);
    bar.procPaint();
    counter->procPaint();
  }
  updateButtons();
}

void PlayerNavigateControl::updateButtons() {
  const Edit::Scene& scene = *editService().getCurrentScene();
  // At frame 0 the previous-frame button is disabled, at the scene's length the next one. The
  // section buttons need a focus object starting before or ending after the cursor.
  const int32_t f = scene.cursorFrame;
  const Edit::Object* focus = scene.focusObject.get();
  const struct {
    Control::IconButtonControl* button;
    bool enabled;
  } states[] = {
      {previousButton.get(), f != 0},
      {nextButton.get(), f != scene.length},
      {previousSectionButton.get(), focus && focus->start < f},
      {nextSectionButton.get(), focus && f < focus->end},
  };
  for (const auto& state : states) {
    // Only buttons whose state changed are repainted.
    if (state.button->enabled == state.enabled) continue;
    state.button->enabled = state.enabled;
    state.button->procPaint();
  }
}

void PlayerNavigateControl::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  fillRectangle(0, 0, fullRect.width, fullRect.height, brushes.background.get());
  // Both areas are painted: the layouts and their children, then the glyph buttons of buttonArea.
  for (Window::ControlArea* area : {&children, buttonArea.get()}) {
    for (Window::WindowControl* child : area->children) child->procPaint();
  }
}

void PlayerNavigateControl::procMove() {
  children.updateLayout();
  buttonArea->updateLayout();
}

void PlayerNavigateControl::procContextMenu(int, int) {
  const bool playing = playerService.isPlaying();
  Window::PopupMenu popup;
  popup.enableItem(popup.insertItem(L"再生", [this] { playerService.play(); }), !playing);
  popup.enableItem(popup.insertItem(L"停止", [this] { playerService.stop(); }), playing);
  popup.insertItem(L"指定時間に移動", [] { Edit::EditCommand::moveCursorToTime(); });
  popup.insertSeparator();
  // Toggles the player service's setting between 0 and 1; the check shows its value when the menu
  // opened.
  popup.checkItem(popup.insertItem(L"停止時にカーソル位置へ戻る",
                                   [this] { playerService.returnCursorPosition = playerService.returnCursorPosition ? 0 : 1; }),
                  playerService.returnCursorPosition != 0);
  popup.show();
}

}  // namespace Component
