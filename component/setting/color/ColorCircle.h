#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace Media {
class ImageBuffer;
}

namespace Component {

// The geometry, picture and hit zones of the colour window's hue ring with its saturation/value square, for a
// control of a given size; plain arithmetic, no drawing. The ring shows the hue (θ + A0) mod 360 at the clockwise
// angle θ from straight up, A0 being the reference angle in degrees; the square runs saturation 0 to 1 from left
// to right and value 1 to 0 from top to bottom.
class ColorCircle {
 public:
  enum Zone { kNone = 0, kRing = 1, kSquare = 2 };
  // How far outside the ring or the square (pixels) a point still hits it.
  static constexpr int kReach = 8;
  // The picture's format: R8G8B8A8, red in the first byte, premultiplied alpha.
  static constexpr int kPictureFormat = 28;

  struct Point {
    float x = 0.0f;
    float y = 0.0f;
  };

  // Recomputes the geometry for a control of width x height; a control whose smaller side is under 12 pixels
  // gets no square and hence no ring (diameter 0).
  void setSize(int width, int height);

  // The zone at a point of the control: the ring or the square within kReach pixels, the nearer one where both
  // are in reach, the square on a tie.
  int hitTest(int x, int y) const;
  // The hue at a point of the control seen from the ring's centre; none at the centre itself.
  std::optional<float> hueAt(int x, int y, float angle) const;
  // Saturation and value at a point of the control over the square, each clamped to 0..1.
  void saturationValueAt(int x, int y, float& saturation, float& value) const;

  // Makes the picture diameter x diameter and draws the ring and the square for the hue into it (transparent
  // elsewhere). Nothing for a diameter of 0.
  void drawPicture(Media::ImageBuffer& picture, float hue, float angle) const;

  // The hue marker: the four corners of a thin rectangle across the middle of the ring at the hue.
  std::array<Point, 4> hueMarker(float hue, float angle) const;
  // The centre of the saturation/value marker.
  Point valueMarker(float saturation, float value) const;
  // The ring's centre in the control.
  Point centre() const;

  int diameter = 0;      // D
  int ringWidth = 0;     // Wr
  int squareSide = 0;    // N
  int squareOffset = 0;  // So, inside the picture
  int offsetX = 0;       // the picture's place in the control
  int offsetY = 0;

 private:
  // The step of the square's saturation and value per pixel: N - 1, but at least 1, so that a square of one
  // pixel stays defined.
  int squareSteps() const { return squareSide > 1 ? squareSide - 1 : 1; }
};

}  // namespace Component
