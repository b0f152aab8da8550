/*
 * Runs a script file's section as a filter on the object's image. runScript is the path shared by
 * this class, the script control and custom objects: it checks the shared resource for a plugin,
 * creates an instance bound to the effect and context, hands it the image, runs the text and takes
 * the image back. Any exception ends as a logged warning and an empty image.
 */
#include "effects/script/ScriptFilter.h"

#include "media/gpu/ResourceBuffer.h"
#include "plugin/script/ScriptPlugin.h"
#include "plugin/script/ScriptPluginInstance.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Effect {

// Filters built this way have no name; createInstance copies the prototype's name onto each
// instance.
ScriptFilter::ScriptFilter() : ScriptFilter(nullptr, kFilter, kCategory) {}

ScriptFilter::ScriptFilter(const wchar_t* name, uint8_t kind, const wchar_t* category)
    : ScriptEffect(name, kind, kVideo, category) {}

std::shared_ptr<EffectBase> ScriptFilter::createInstance() {
  auto instance = std::make_shared<ScriptFilter>();
  instance->name = name;
  return instance;
}

EffectBase::ImageHolder ScriptFilter::runScript(ScriptEffect& effect, Render::VideoRenderContext& context,
                                                ImageHolder input, const std::string& script, const char* place) {
  try {
    const std::shared_ptr<CommonResource>& resource = effect.getResource();
    // A missing plugin goes through the same catch as a script error, with the lookup's place in
    // the message.
    if (!resource || !resource->plugin) {
      throw System::Exception::fromMessage("Plugin::ScriptService::findScriptPlugin", "not found script plugin.");
    }
    std::unique_ptr<Plugin::ScriptPluginInstance> instance = resource->plugin->createEffectInstance(effect, &context);
    instance->setObjectImage(std::move(input));
    instance->executeEffect(script);
    return instance->takeObjectImage();
  } catch (const std::exception& e) {
    System::Log::warn(place, L"script exception: %s", System::utf8ToWide(std::string(e.what())).c_str());
    return nullptr;
  }
}

EffectBase::ImageHolder& ScriptFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                   ImageHolder&& input) {
  // The script text comes from the shared resource; without one, an empty script still reaches the
  // plugin check and fails there.
  result = runScript(*this, context, std::move(input), getResource() ? getResource()->script : std::string(),
                     "Effect::ScriptFilter::filterVideo");
  return result;
}

}  // namespace Effect
