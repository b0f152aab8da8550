#pragma once

#include <string>

namespace Effect {

// The free-view camera of a scene: where the preview's free camera stands and where it looks. The project file
// keeps the six coordinates; the preview may keep more view state beside them, which is not stored.
class CameraView {
 public:
  float eyeX = 0.0f;
  float eyeY = 0.0f;
  float eyeZ = -1024.0f;
  float targetX = 0.0f;
  float targetY = 0.0f;
  float targetZ = 0.0f;

  bool isDefault() const;
  // "eyeX,eyeY,eyeZ,targetX,targetY,targetZ" with "%f" each; the empty text while the view is the default.
  std::string toString() const;
  // Exactly six parts are read in order; a part that does not parse ends the reading, the parts before it
  // applied. Any other number of parts changes nothing. Never throws.
  void fromString(const std::string& text);
};

}  // namespace Effect
