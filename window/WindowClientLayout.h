#pragma once

#include <cstdint>

namespace Window {

// Dock areas of the component windows.
enum class DockArea : int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3, Centre = 4 };

// The default placement of a component window: fractions of the main window's layout extent, the dock area and
// whether it is shown. Stored values in the window's setting group win over it.
struct WindowClientLayout {
  float left = 0.0f;
  float top = 0.0f;
  float right = 1.0f;
  float bottom = 1.0f;
  int32_t area = static_cast<int32_t>(DockArea::Centre);
  bool visible = true;
};

}  // namespace Window
