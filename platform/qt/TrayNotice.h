#pragma once

#include <string>

namespace Platform {

// The notification area's balloon: an icon of the program with a short message, where the desktop has a
// notification area (a system tray). One icon at a time for the whole program; user-interface thread only.
class TrayNotice {
 public:
  // Whether the desktop offers a notification area.
  static bool available();
  // Shows the icon (the program's resource ":/PNG/<iconResource>.png") with the message balloon; false when
  // there is no notification area. An icon already shown is replaced.
  static bool show(int iconResource, const std::wstring& title, const std::wstring& text);
  // Removes the icon; nothing when none is shown.
  static void remove();
  static bool isShown();
};

}  // namespace Platform
