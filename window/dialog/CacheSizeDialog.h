#pragma once

#include <cstdint>
#include <functional>

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// The image and audio cache sizes (MB, group "Cache"), the number of open input files (group "Input") and the
// preview's buffering time (ms, group "Player"). Confirmed values are stored and applied at once: the caches
// and the input service shrink to their new limits, the player reads its time at the next start.
class CacheSizeDialog : public DialogTemplate {
 public:
  struct Values {
    int32_t imageCacheSize = 768;
    int32_t audioCacheSize = 64;
    int32_t fileHandleMax = 20;
    int32_t bufferTime = 500;
  };
  // Where the values live: the caches, the input service and the player install it. Without one the values
  // are read from and written to their setting groups of the main ini store.
  struct Target {
    std::function<Values()> read;
    std::function<void(const Values&)> apply;
  };
  static void setTarget(Target target);
  static bool hasTarget();

  CacheSizeDialog() : DialogTemplate(L"キャッシュサイズの設定") {}
  bool show();
};

}  // namespace Dialog
