#pragma once

#include <cstdint>
#include <string>

#include "edit/EditService.h"
#include "media/resource/FontResource.h"
#include "window/WindowControlRenderTarget.h"

namespace Edit {
class Scene;
}  // namespace Edit

namespace Component {

// The player bar's time counter: the shown frame (the presented one while the scene plays, else the cursor) as
// "hh:mm:ss.cc" in the style font "PreviewTime", centred.
class TimeCounterControl : public Window::WindowControlRenderTarget,
                           public Edit::EditInstance,
                           public Resource::FontResource {
 public:
  TimeCounterControl(Window::WindowControl& parent, int x, int y, int w, int h);

  // The width of "00:00:00.00" in the counter's font, rounded up, plus 2.
  int measureWidth();
  // The frame a scene shows and its time text.
  static int32_t shownFrame(const Edit::Scene& scene);
  static std::wstring timeText(int32_t frame, int32_t rate, int32_t scale);

  void procPaint() override;
};

}  // namespace Component
