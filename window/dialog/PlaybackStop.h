#pragma once

#include <functional>

namespace Dialog {

// Dialogs stop the preview's playback before they open. The player registers how (none until it exists).
class PlaybackStop {
 public:
  static void setHandler(std::function<void()> handler);
  static void stop();
};

}  // namespace Dialog
