/*
 * Makes a custom object's image by running its script through ScriptFilter::runScript with no
 * input image; each instance copies the prototype's name.
 */
#include "effects/script/ScriptInput.h"

#include "media/gpu/ResourceBuffer.h"
#include "effects/script/ScriptFilter.h"

namespace Effect {

ScriptInput::ScriptInput() : ScriptEffect(nullptr, kSource, kVideo, kCategory) {}

std::shared_ptr<EffectBase> ScriptInput::createInstance() {
  auto instance = std::make_shared<ScriptInput>();
  instance->name = name;
  return instance;
}

EffectBase::ImageHolder& ScriptInput::inputVideo(ImageHolder& result, Render::VideoRenderContext& context) {
  result = ScriptFilter::runScript(*this, context, nullptr, getResource() ? getResource()->script : std::string(),
                                   "Effect::ScriptInput::inputVideo");
  return result;
}

}  // namespace Effect
