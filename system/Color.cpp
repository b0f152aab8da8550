/*
 * Converts between RGB and HSV with every channel and the hue in 0..1, turns channels into bytes
 * and hex text, and parses hex colour text. The parsers trim spaces only. toRGBA throws on a wrong
 * length or a bad field. toRGB leaves out untouched on a wrong length, and parseRGB24 reports any
 * fault as false. keepHSV keeps the old hue and saturation where a fresh conversion leaves them
 * undefined. contrastGrey picks a grey that stands off a colour's brightness.
 */
#include "system/Color.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "system/Format.h"

namespace System {

ColorHSV RGBtoHSV(float r, float g, float b) {
  float max, min, raw;
  // The largest channel picks the hue sector, with ties going to red, then green; r=1, g=0.5, b=0
  // gives raw 0.5 and hue 0.0833.
  if (r >= g && r >= b) {
    max = r;
    min = std::min(g, b);
    raw = max - min > 0.0f ? (g - b) / (max - min) : 0.0f;
  } else if (g >= b) {
    max = g;
    min = std::min(r, b);
    raw = max - min > 0.0f ? (b - r) / (max - min) + 2.0f : 0.0f;
  } else {
    max = b;
    min = std::min(r, g);
    raw = max - min > 0.0f ? (r - g) / (max - min) + 4.0f : 0.0f;
  }
  ColorHSV hsv;
  // Wraps a negative raw value: r=1, g=0, b=0.5 gives raw -0.5, hence -0.0833, then 0.9167.
  hsv.h = std::fmod(raw / 6.0f, 1.0f);
  if (hsv.h < 0.0f) hsv.h += 1.0f;
  // Black has no saturation, so it reads 0 instead of dividing by zero.
  hsv.s = max > 0.0f ? (max - min) / max : 0.0f;
  hsv.v = max;
  return hsv;
}

ColorRGBA HSVtoRGB(float h, float s, float v) {
  // Hue is wrapped into 0..6 sectors: h=1.25 gives x=1.5.
  float x = std::fmod(h, 1.0f) * 6.0f;
  if (x < 0.0f) x += 6.0f;
  // low is the smallest output channel and span its rise up to v.
  float low = (1.0f - s) * v;
  float span = v - low;
  // A hue of exactly 6 after rounding (or a NaN hue) takes the last sector.
  int sector = x >= 0.0f && x < 6.0f ? static_cast<int>(x) : 5;
  switch (sector) {
    case 0:
      return {v, low + span * x, low, 1.0f};
    case 1:
      return {low + span * (2.0f - x), v, low, 1.0f};
    case 2:
      return {low, v, low + span * (x - 2.0f), 1.0f};
    case 3:
      return {low, low + span * (4.0f - x), v, 1.0f};
    case 4:
      return {low + span * (x - 4.0f), low, v, 1.0f};
    default:
      return {v, low, low + span * (6.0f - x), 1.0f};
  }
}

static uint8_t toByte(float channel) {
  float x = std::round(channel * 255.0f);
  // Negative values and NaN both fail this test and become 0; 0.5 rounds from 127.5 to 128.
  if (!(x > 0.0f)) return 0;
  if (x > 255.0f) return 255;
  return static_cast<uint8_t>(x);
}

ColorRGB24 toRGB24(float r, float g, float b) { return {toByte(r), toByte(g), toByte(b)}; }

std::wstring toHexString(const ColorRGB24& rgb) { return format(L"%02x%02x%02x", rgb[0], rgb[1], rgb[2]); }

namespace {

// The non-blank span of a colour text; blanks are spaces only.
template <class String>
String colorSpan(const String& text) {
  auto first = text.find_first_not_of(' ');
  if (first == String::npos) throw std::runtime_error("RGB argument is invalid.");
  auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

template <class String>
int hexField(const String& span, size_t field) {
  try {
    return std::stoi(span.substr(field * 2, 2), nullptr, 16);
  } catch (const std::invalid_argument&) {
    throw std::invalid_argument("invalid stoi argument");
  }
}

template <class String>
ColorRGBA parseRGBA(const String& text) {
  String span = colorSpan(text);
  // Six digits give opaque colour (alpha 1); eight take alpha from the last pair.
  if (span.size() != 6 && span.size() != 8) throw std::runtime_error("RGB argument is invalid.");
  ColorRGBA color;
  color.r = hexField(span, 0) / 255.0f;
  color.g = hexField(span, 1) / 255.0f;
  color.b = hexField(span, 2) / 255.0f;
  color.a = span.size() == 8 ? hexField(span, 3) / 255.0f : 1.0f;
  return color;
}

template <class String>
void parseRGB(const String& text, ColorRGB24& out) {
  String span = colorSpan(text);
  if (span.size() != 6) return;
  ColorRGB24 bytes;
  for (size_t i = 0; i < 3; ++i) bytes[i] = static_cast<uint8_t>(hexField(span, i));
  out = bytes;
}

}  // namespace

ColorRGBA toRGBA(const std::string& text) { return parseRGBA(text); }
ColorRGBA toRGBA(const std::wstring& text) { return parseRGBA(text); }
void toRGB(const std::string& text, ColorRGB24& out) { parseRGB(text, out); }
void toRGB(const std::wstring& text, ColorRGB24& out) { parseRGB(text, out); }

bool parseRGB24(const std::wstring& text, ColorRGB24& out) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return false;
  const size_t last = text.find_last_not_of(L' ');
  // Inner spaces pass this length check but are rejected as non-digits below.
  if (last - first + 1 != 6) return false;
  ColorRGB24 bytes;
  for (size_t i = 0; i < 6; ++i) {
    const wchar_t c = text[first + i];
    int digit;
    if (c >= L'0' && c <= L'9') {
      digit = c - L'0';
    } else if (c >= L'a' && c <= L'f') {
      digit = c - L'a' + 10;
    } else if (c >= L'A' && c <= L'F') {
      digit = c - L'A' + 10;
    } else {
      return false;
    }
    // An even index sets the high nibble and an odd index adds the low one: "a5" gives
    // 10*16+5=165.
    bytes[i / 2] = static_cast<uint8_t>(i % 2 == 0 ? digit * 16 : bytes[i / 2] + digit);
  }
  out = bytes;
  return true;
}

ColorHSV keepHSV(const ColorHSV& kept, float r, float g, float b) {
  const ColorHSV fresh = RGBtoHSV(r, g, b);
  ColorHSV result = kept;
  result.v = fresh.v;
  // A black fresh colour keeps the old saturation and hue, and a grey one keeps the old hue.
  if (fresh.v > 0.0f) result.s = fresh.s;
  if (fresh.v > 0.0f && fresh.s > 0.0f) result.h = fresh.h;
  return result;
}

float contrastGrey(float r, float g, float b) {
  const float luma = 0.299f * r + 0.587f * g + 0.114f * b;
  // Dark colours get a grey 0.66 lighter and light ones a grey 0.66 darker, clamped to 0.2..0.8:
  // white (luma 1) gives 0.34, black gives 0.66.
  return std::clamp(luma < 0.5f ? luma + 0.66f : luma - 0.66f, 0.2f, 0.8f);
}

}  // namespace System
