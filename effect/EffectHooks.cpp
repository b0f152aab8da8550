/*
 * Holds the one process-wide EffectHooks instance, made on first use as a function-local static.
 */
#include "effect/EffectHooks.h"

namespace Effect {

EffectHooks& EffectHooks::get() {
  static EffectHooks hooks;
  return hooks;
}

}  // namespace Effect
