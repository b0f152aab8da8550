#pragma once

#include <memory>

#include "effect/EffectService.h"
#include "system/Exception.h"
#include "system/Text.h"

namespace Effect {

// The registered prototype of a built-in class, by its display name, for effects that borrow another class's
// stages. Without a registry, or without the class in it, this throws "default effect not found".
template <class T>
std::shared_ptr<T> defaultEffect(const wchar_t* name) {
  if (EffectService* registry = EffectService::instance()) return registry->getDefaultEffect<T>(name);
  throw System::Exception::fromMessage("Effect::EffectService::getDefaultEffect", "default effect not found",
                                       System::wideToUtf8(name).c_str());
}

}  // namespace Effect
