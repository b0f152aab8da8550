/*
 * Converts the free camera's six coordinates to and from comma-separated text, writing the default
 * view as empty text.
 */
#include "effect/CameraView.h"

#include "system/Format.h"
#include "system/StringHelper.h"

namespace Effect {

// Exact float comparisons with the member defaults: a view moved and moved back counts as default
// only if it returns to these exact values.
bool CameraView::isDefault() const {
  return eyeX == 0.0f && eyeY == 0.0f && eyeZ == -1024.0f && targetX == 0.0f && targetY == 0.0f &&
         targetZ == 0.0f;
}

std::string CameraView::toString() const {
  if (isDefault()) return {};
  return System::format("%f,%f,%f,%f,%f,%f", eyeX, eyeY, eyeZ, targetX, targetY, targetZ);
}

void CameraView::fromString(const std::string& text) {
  const std::vector<std::string> parts = System::split(text, ',');
  if (parts.size() != 6) return;
  float* fields[6] = {&eyeX, &eyeY, &eyeZ, &targetX, &targetY, &targetZ};
  for (size_t i = 0; i < parts.size(); ++i) {
    float value = 0.0f;
    if (!System::parseFloat(parts[i], value)) return;
    *fields[i] = value;
  }
}

}  // namespace Effect
