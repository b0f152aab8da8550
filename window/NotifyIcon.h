#pragma once

#include <string>

namespace Window {

// The completion notice of a file export: the notification area's balloon (icon 107, title "Korvane Laystra")
// where the desktop has a notification area, else the message in the footer's left text. Either goes after
// 5000 ms, when the next notice replaces it, or at the end of the program. User-interface thread only.
class NotifyIcon {
 public:
  static constexpr int kShowMs = 5000;

  // Removes a notice still shown, then shows the text (looked up in the "Message" table).
  static void show(const wchar_t* text);
  static bool isShown();
  // Where the notice went: the notification area, or the footer.
  static bool inNotificationArea();
};

// Takes the notice away (the icon, or the footer's text when it still shows it) and stops its timer.
void removeNotifyIcon();

}  // namespace Window
