#pragma once

#include <string>

#include "render/player/MoviePlayerInstance.h"
#include "window/control/SliderButtonControl.h"

namespace Component {

// The player bar's volume button: the speaker icon, whose vertical drag sets the player's "Volume" (0..100) and
// applies it to the preview's sound at once; its menu offers the tens.
class VolulmeButtonControl : public SliderButtonControl, public Render::MoviePlayerInstance {
 public:
  VolulmeButtonControl(Window::WindowControl& parent, int x, int y, int w, int h);

  int getValue() override;
  std::wstring getText() override;
  void setValue(int start, int delta) override;
  void procCaptureRelease() override;
  void procContextMenu(int x, int y) override;

  // Stores a volume (clamped to 0..100) and applies it to the sound output.
  void storeVolume(int volume);
};

}  // namespace Component
