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
// Exactly six hexadecimal digits between optional spaces: true and the bytes; anything else (a letter past
// "f" included, where toRGB would read the leading digits of a field) false, out untouched.
bool parseRGB24(const std::wstring& text, ColorRGB24& out);

// The hue, saturation and value of a colour that a colour chooser keeps beside it, so that a grey keeps its hue
// and black keeps its saturation: the value is always the colour's, the saturation only when the value is above
// 0, the hue only when value and saturation are both above 0; the rest stays as kept.
ColorHSV keepHSV(const ColorHSV& kept, float r, float g, float b);

// The grey that outlines a colour so that the outline shows on it: the luma 0.299 R + 0.587 G + 0.114 B moved
// 0.66 towards the far side (up when below 0.5, else down), clamped to 0.2..0.8.
float contrastGrey(float r, float g, float b);

}  // namespace System
