/*
 * Draws the player bar's time counter. On each paint it fills the background and takes the scene's
 * player frame while it plays, or its cursor frame otherwise. It converts that frame to seconds
 * with the scene's video rate and scale and centres the text in the "PreviewTime" font.
 * measureWidth sizes the control from a sample text of the same shape, so the width need not
 * follow the digits shown.
 */
#include "component/editor/TimeCounterControl.h"

#include "edit/Scene.h"
#include "media/resource/ResourceService.h"
#include "system/TimeText.h"
#include "window/StyleBrushSet.h"
#include "window/control/ControlText.h"
#include "window/control/PaintScope.h"

namespace Component {

TimeCounterControl::TimeCounterControl(Window::WindowControl& parent, int x, int y, int w, int h)
    : WindowControlRenderTarget(parent, x, y, w, h) {}

int TimeCounterControl::measureWidth() {
  // The sample has the shape of every counter text, so one measurement fits every time the counter
  // shows.
  Control::ControlText text(*textFormats[Resource::ResourceService::kPreviewTime]->get(), L"00:00:00.00");
  return text.width + 2;
}

int32_t TimeCounterControl::shownFrame(const Edit::Scene& scene) {
  return scene.playing ? scene.playerFrame : scene.cursorFrame;
}

std::wstring TimeCounterControl::timeText(int32_t frame, int32_t rate, int32_t scale) {
  wchar_t buffer[System::kTimeTextSize];
  // A scene without a valid rate shows the time of frame 0 rather than a division by zero.
  const double seconds = rate > 0 ? static_cast<double>(scale) * frame / static_cast<double>(rate) : 0.0;
  // With rate 30 and scale 1, frame 90 gives 1 * 90 / 30 = 3.0 seconds; the buffer holds the
  // formatted text until the returned wstring is built from it.
  System::formatTimeCentisecond(buffer, seconds);
  return buffer;
}

void TimeCounterControl::procPaint() {
  Control::PaintScope scope(*this, *this);
  // When the paint scope cannot be opened, nothing is drawn this time.
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  fillRectangle(0, 0, w, h, brushes.background.get());
  const Edit::Scene& scene = *editService().getCurrentScene();
  const Control::ControlText text(*textFormats[Resource::ResourceService::kPreviewTime]->get(),
                                  timeText(shownFrame(scene), scene.videoRate, scene.videoScale));
  // Integer halving centres the text; a text wider than the control starts at a negative x.
  text.draw(*this, (w - text.width) / 2, (h - text.height) / 2, brushes.text.get());
}

}  // namespace Component
