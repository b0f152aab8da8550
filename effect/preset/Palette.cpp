/*
 * Builds the built-in palette of 64 colours from eight base colours, each faded in eight steps.
 */
#include "effect/preset/Palette.h"

namespace Effect {
namespace {

struct BaseColor {
  const wchar_t* name;
  float r, g, b;
};

constexpr BaseColor kBaseColors[] = {
    {L"white", 1, 1, 1}, {L"red", 1, 0, 0},  {L"yellow", 1, 1, 0},  {L"green", 0, 1, 0},
    {L"aqua", 0, 1, 1},  {L"blue", 0, 0, 1}, {L"magenta", 1, 0, 1}, {L"black", 0, 0, 0},
};

}  // namespace

Palette::Palette(std::wstring name) : name(std::move(name)), colors(kColorCount) {}

void Palette::setDefaultColors() {
  // resize keeps existing entries, so names outside each row's first entry are left as they were.
  colors.resize(kColorCount);
  for (size_t b = 0; b < 8; ++b) {
    const BaseColor& base = kBaseColors[b];
    for (size_t c = 0; c < 8; ++c) {
      // Example: c = 0 gives 1.0 and c = 7 gives 0.125, so red's row index 9 is (0.875, 0, 0, 1).
      const float strength = static_cast<float>(8 - c) / 8.0f;
      colors[8 * b + c].color = {base.r * strength, base.g * strength, base.b * strength, 1.0f};
    }
    colors[8 * b].name = base.name;
  }
}

}  // namespace Effect
