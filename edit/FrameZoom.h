#pragma once

#include <cstdint>
#include <functional>

namespace Edit {

// The timeline zoom of a scene: frames are drawn value / 10000 pixels wide. The timeline installs the callback
// that follows a change.
class FrameZoom {
 public:
  static constexpr int32_t kDefault = 10000;

  FrameZoom() { callback(value); }

  void set(int32_t zoom) {
    value = zoom;
    callback(value);
  }

  int32_t value = kDefault;
  std::function<void(int32_t)> callback = [](int32_t) {};
};

}  // namespace Edit
