/*
 * Fetches the registered "ぼかし" prototype as a blur stage, and throws the same error as for a
 * missing class when no registry exists.
 */
#include "effects/SharedBlurStage.h"

#include "effect/EffectService.h"
#include "system/Exception.h"

namespace Effect {

std::shared_ptr<Resource::BlurStage> SharedBlurStage::get() {
  EffectService* registry = EffectService::instance();
  if (registry == nullptr) {
    throw System::Exception::fromMessage("Effect::EffectService::getDefaultEffect", "default effect not found",
                                         "Resource::BlurStage");
  }
  return registry->getDefaultEffect<Resource::BlurStage>(L"ぼかし");
}

}  // namespace Effect
