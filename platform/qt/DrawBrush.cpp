/*
 * Sorts a gradient's stops by position when the brush is built; stable_sort keeps stops with equal
 * positions in the order given.
 */
#include "platform/qt/DrawBrush.h"

#include <algorithm>

namespace Platform {

LinearGradientBrush::LinearGradientBrush(std::vector<Stop> stops) : stops_(std::move(stops)) {
  std::stable_sort(stops_.begin(), stops_.end(), [](const Stop& a, const Stop& b) { return a.position < b.position; });
}

}  // namespace Platform
