/*
 * Geometry and pixel work for the hue ring and the saturation/value square. setSize derives every
 * size from the control's smaller side, and the hit, pick and marker functions read those fields,
 * so their results follow the last setSize. drawPicture fills a caller's buffer with an
 * antialiased ring and the square's gradient for one hue. Angles run clockwise from straight up,
 * with screen y pointing down.
 */
#include "component/setting/color/ColorCircle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "media/gpu/ImageBuffer.h"
#include "system/Color.h"

namespace Component {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The ring's bytes for a position along it: six sectors, each fading one channel over 0..255.
std::array<int, 3> ringBytes(int sector, int f) {
  // Sector 4 with f = 128 gives {128, 255, 0}; neighbouring sectors meet at equal bytes, e.g.
  // sector 5 at f = 0 and sector 4 at f = 255 both give {255, 255, 0}.
  switch (sector) {
    case 0: return {255, 0, f};
    case 1: return {255 - f, 0, 255};
    case 2: return {0, f, 255};
    case 3: return {0, 255, 255 - f};
    case 4: return {f, 255, 0};
    default: return {255, 255 - f, 0};
  }
}

// Wraps into [0, 1): 1.25 gives 0.25, -0.25 gives 0.75.
float fraction(float x) { return x - std::floor(x); }

}  // namespace

void ColorCircle::setSize(int width, int height) {
  // Width 200, height 150: diameter 148, ring width 18.
  diameter = std::max(std::min(width, height) - 2, 0);
  ringWidth = diameter / 8;
  // The side of the square inscribed in the ring's inner circle (times 1/√2), less 4 for a gap:
  // 112 × 0.7071 truncates to 79, so 75.
  squareSide = std::max(static_cast<int>((diameter - 2 * ringWidth) * 0.70710677f) - 4, 0);
  squareOffset = (diameter - squareSide) / 2;
  // With no room for a square the ring goes too; hitTest and drawPicture treat diameter 0 as
  // nothing to show.
  if (squareSide == 0) diameter = 0;
  // Centres the picture: in the example the offsets are 26 and 1, and squareOffset is (148 - 75) /
  // 2 = 36.
  offsetX = (width - diameter) / 2;
  offsetY = (height - diameter) / 2;
}

int ColorCircle::hitTest(int x, int y) const {
  if (diameter == 0) return kNone;
  const int px = x - offsetX, py = y - offsetY;
  const float half = static_cast<float>(diameter) / 2.0f;
  const int r = static_cast<int>(std::hypot(static_cast<float>(px) - half, static_cast<float>(py) - half));
  // The signed distance outside the ring's band, negative inside: with a mid radius of 65 and a
  // half width of 9, r = 70 gives -4.
  const int ring = std::abs(r - (diameter - ringWidth) / 2) - ringWidth / 2;
  // The largest overshoot past any of the square's four edges, also negative inside.
  const int square = std::max({squareOffset - px, px - squareSide - squareOffset, squareOffset - py,
                               py - squareSide - squareOffset});
  if (ring > kReach && square > kReach) return kNone;
  return ring < square ? kRing : kSquare;
}

std::optional<float> ColorCircle::hueAt(int x, int y, float angle) const {
  const float ex = static_cast<float>(x - offsetX) - static_cast<float>(diameter) * 0.5f;
  const float ey = static_cast<float>(y - offsetY) - static_cast<float>(diameter) * 0.5f;
  if (ex == 0.0f && ey == 0.0f) return std::nullopt;
  // atan2(ex, -ey) is 0 straight up and grows clockwise; the + 1 keeps the sum positive before
  // wrapping. A point right of centre with angle 0 gives 0.25.
  return fraction(std::atan2(ex, -ey) / (2.0f * kPi) + angle / 360.0f + 1.0f);
}

void ColorCircle::saturationValueAt(int x, int y, float& saturation, float& value) const {
  const float steps = static_cast<float>(squareSteps());
  // The square's first pixel column maps to 0 and its last, N - 1 steps on, to 1; points outside
  // clamp.
  saturation = std::clamp(static_cast<float>(x - offsetX - squareOffset) / steps, 0.0f, 1.0f);
  value = std::clamp(1.0f - static_cast<float>(y - offsetY - squareOffset) / steps, 0.0f, 1.0f);
}

void ColorCircle::drawPicture(Media::ImageBuffer& picture, float hue, float angle) const {
  if (diameter == 0) return;
  const auto d = static_cast<uint32_t>(diameter);
  picture.format = kPictureFormat;
  picture.allocate(d, d, 0);
  // Cleared to transparent, since below only the ring and square pixels are written.
  for (uint32_t row = 0; row < d; ++row) std::memset(picture.row(row), 0, static_cast<size_t>(d) * 4);

  const float c = static_cast<float>(diameter) / 2.0f;
  const float inner = c - static_cast<float>(ringWidth);
  for (int i = 0; i < diameter; ++i) {
    uint8_t* line = picture.row(static_cast<uint32_t>(i));
    for (int j = 0; j < diameter; ++j) {
      const float dx = static_cast<float>(j) - c, dy = static_cast<float>(i) - c;
      const float r = std::hypot(dx, dy);
      if (r > c || r < inner || (dx == 0.0f && dy == 0.0f)) continue;
      // The position in sixths of a turn, shifted by the reference angle; right of centre with
      // angle 0 gives 10.5, so sector 4 and f = 128.
      const float x = (std::atan2(dx, dy) + kPi) * 3.0f / kPi + 6.0f - angle / 60.0f;
      const float whole = std::floor(x);
      const int f = static_cast<int>(std::lround((x - whole) * 255.0f));
      // The double modulo maps a negative whole such as -1 to sector 5.
      const int sector = ((static_cast<int>(whole) % 6) + 6) % 6;
      const std::array<int, 3> bytes = ringBytes(sector, f);
      // Alpha ramps with the distance to the nearer ring edge for antialiasing; the colour bytes
      // are scaled by it to stay premultiplied.
      const int a = static_cast<int>(std::lround(std::min(r - inner, c - r) * 255.0f));
      uint8_t* pixel = line + static_cast<size_t>(j) * 4;
      for (int k = 0; k < 3; ++k) pixel[k] = static_cast<uint8_t>(a >= 255 ? bytes[k] : bytes[k] * a / 255);
      pixel[3] = static_cast<uint8_t>(std::clamp(a, 0, 255));
    }
  }

  const System::ColorRGBA pure = System::HSVtoRGB(hue, 1.0f, 1.0f);
  const float channels[3] = {pure.r, pure.g, pure.b};
  const float steps = static_cast<float>(squareSteps());
  for (int l = 0; l < squareSide; ++l) {
    uint8_t* line = picture.row(static_cast<uint32_t>(squareOffset + l));
    const float v = static_cast<float>(squareSide - 1 - l) / steps;
    for (int k = 0; k < squareSide; ++k) {
      const float s = static_cast<float>(k) / steps;
      uint8_t* pixel = line + static_cast<size_t>(squareOffset + k) * 4;
      for (int n = 0; n < 3; ++n)
        pixel[n] = static_cast<uint8_t>(std::lround(v * 255.0f * (1.0f + (channels[n] - 1.0f) * s)));
      pixel[3] = 255;
    }
  }
}

ColorCircle::Point ColorCircle::centre() const {
  return {static_cast<float>(offsetX) + static_cast<float>(diameter) * 0.5f,
          static_cast<float>(offsetY) + static_cast<float>(diameter) * 0.5f};
}

std::array<ColorCircle::Point, 4> ColorCircle::hueMarker(float hue, float angle) const {
  // Undoes hueAt's reference offset, so the marker sits where that hue is picked.
  const float alpha = (hue - angle / 360.0f) * 2.0f * kPi;
  const float sx = std::sin(alpha), sy = -std::cos(alpha);  // along the radius
  const float tx = -std::cos(alpha), ty = -std::sin(alpha);  // across it
  const Point o = centre();
  // The middle radius of the band; along is half the marker's length, one pixel short of each
  // edge, and ±1.5 across gives a 3-pixel width.
  const float middle = static_cast<float>(diameter - ringWidth) * 0.5f;
  const float along = static_cast<float>(ringWidth - 2) * 0.5f;
  const float mx = o.x + middle * sx, my = o.y + middle * sy;
  return {{{mx + along * sx + 1.5f * tx, my + along * sy + 1.5f * ty},
           {mx - along * sx + 1.5f * tx, my - along * sy + 1.5f * ty},
           {mx - along * sx - 1.5f * tx, my - along * sy - 1.5f * ty},
           {mx + along * sx - 1.5f * tx, my + along * sy - 1.5f * ty}}};
}

ColorCircle::Point ColorCircle::valueMarker(float saturation, float value) const {
  const Point o = centre();
  const float n = static_cast<float>(squareSide);
  return {o.x + (saturation - 0.5f) * n, o.y + (0.5f - value) * n};
}

}  // namespace Component
