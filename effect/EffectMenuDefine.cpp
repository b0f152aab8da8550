/*
 * Gives isSameEffect a base answer of false for entries that do not override it.
 */
#include "effect/EffectMenuDefine.h"

namespace Effect {

bool EffectMenuDefine::isSameEffect(const EffectBase& effect) { return false; }

}  // namespace Effect
