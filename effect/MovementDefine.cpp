/*
 * Makes a movement usable as a menu entry of the "Movement" group, named by the movement and shown
 * translated.
 */
#include "effect/MovementDefine.h"

#include "effect/EffectTranslate.h"
#include "effect/MovementBase.h"

namespace Effect {

// The base constructor runs first and reads the name while the parameter still holds it, before it
// is moved into the member.
MovementDefine::MovementDefine(std::shared_ptr<MovementBase> movement, int32_t order)
    : Menu::MenuDefineBase("Movement", movement->name, order, L"", true), movement(std::move(movement)) {}

std::wstring MovementDefine::getName() { return movement->name; }

std::wstring MovementDefine::getDisplayName() { return translateEffect(movement->name); }

}  // namespace Effect
