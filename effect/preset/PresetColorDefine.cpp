/*
 * Builds a preset colour's menu entry in group "Color" from a palette entry, keeping its name and
 * order.
 */
#include "effect/preset/PresetColorDefine.h"

namespace Effect {

PresetColorDefine::PresetColorDefine(const PaletteColor& color, int32_t order)
    : Menu::MenuDefineBase("Color", color.name, order, L"", true), color(color), name(color.name) {}

std::wstring PresetColorDefine::getName() { return name; }

}  // namespace Effect
