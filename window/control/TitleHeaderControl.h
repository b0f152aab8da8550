#pragma once

#include <string>

#include "window/WindowControlRenderTarget.h"
#include "window/control/ControlResource.h"

namespace Control {

// The title strip at the top of a component window: the caption (translated through the menu table when drawn)
// and an optional information text after it, both in the small control font. Takes no mouse input.
class TitleHeaderControl : public Window::WindowControlRenderTarget {
 public:
  // Layout 0, 0, 0, TitleHeaderHeight + 2.
  TitleHeaderControl(Window::ControlArea& area, const std::wstring& caption);

  void procPaint() override;

  ControlResource::Ref fontResource;
  std::wstring caption;
  std::wstring infoText;
};

}  // namespace Control
