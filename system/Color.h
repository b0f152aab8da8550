#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace System {

// Floating-point colour, each channel nominally 0 to 1.
struct ColorRGBA {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
};

// Hue, saturation and value, each 0 to 1; hue 0 is red and one full turn is 1.
struct ColorHSV {
  float h = 0.0f;
  float s = 0.0f;
  float v = 0.0f;
};

// Red, green, blue bytes.
using ColorRGB24 = std::array<uint8_t, 3>;

ColorHSV RGBtoHSV(float r, float g, float b);
// Any hue is taken modulo 1 (negative hues wrap); alpha is always 1.
ColorRGBA HSVtoRGB(float h, float s, float v);
// Each channel times 255, rounded half away from zero, clamped to 0..255.
ColorRGB24 toRGB24(float r, float g, float b);
// Six lower-case hexadecimal digits, red first.
std::wstring toHexString(const ColorRGB24& rgb);

// Colour texts: RRGGBB or RRGGBBAA between optional spaces. An empty or blank text, or (toRGBA only) a span of
// another length, throws std::runtime_error "RGB argument is invalid." without logging; a field without a
// hexadecimal digit throws std::invalid_argument "invalid stoi argument".
ColorRGBA toRGBA(const std::string& text);
ColorRGBA toRGBA(const std::wstring& text);
// Writes the bytes only for a six-character span; any other non-blank length leaves out untouched.
void toRGB(const std::string& text, ColorRGB24& out);
void toRGB(const std::wstring& text, ColorRGB24& out);

}  // namespace System
