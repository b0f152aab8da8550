#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

namespace Edit {

// The timeline zoom of a scene: frames are drawn value / 10000 pixels wide. Only the values of the zoom table
// are valid; the record's callback runs on every change and by default replaces any other value (a project file
// edited by hand, a bad argument) by the default.
class FrameZoom {
 public:
  static constexpr int32_t kDefault = 10000;
  static constexpr std::array<int32_t, 27> kTable = {20,   30,   40,   50,    75,    100,   150,   200,   300,
                                                     400,  500,  750,  1000,  1500,  2000,  3000,  4000,  5000,
                                                     7500, 10000, 15000, 20000, 30000, 40000, 50000, 75000, 100000};

  // The index of a value in the table; -1 when it is not there.
  static int indexOf(int32_t value) {
    const auto found = std::find(kTable.begin(), kTable.end(), value);
    return found == kTable.end() ? -1 : static_cast<int>(found - kTable.begin());
  }
  static void validate(int32_t& value) {
    if (indexOf(value) < 0) value = kDefault;
  }

  FrameZoom() { callback(value); }

  void set(int32_t zoom) {
    value = zoom;
    callback(value);
  }

  // The record n steps away from value (a value outside the table counts as index -1), clamped to the table's
  // ends, with this record's callback run once.
  FrameZoom stepLevel(int32_t from, int n) const {
    FrameZoom next = *this;
    const int index = std::clamp(indexOf(from) + n, 0, static_cast<int>(kTable.size()) - 1);
    next.set(kTable[static_cast<size_t>(index)]);
    return next;
  }

  int32_t value = kDefault;
  std::function<void(int32_t&)> callback = &FrameZoom::validate;
};

}  // namespace Edit
