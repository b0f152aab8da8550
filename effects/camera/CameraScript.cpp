/*
 * A camera effect run from a script. createInstance carries the name over to the new instance.
 * preInputVideo creates a plugin instance bound to this effect and context on each call and
 * executes the resource's script; exceptions are logged as warnings and go no further.
 */
#include "effects/camera/CameraScript.h"

#include "plugin/script/ScriptPlugin.h"
#include "plugin/script/ScriptPluginInstance.h"
#include "render/VideoRenderContext.h"
#include "system/Log.h"

namespace Effect {

CameraScript::CameraScript() : ScriptEffect(nullptr, kFilter, kCamera, L"カメラ効果") {}

std::shared_ptr<EffectBase> CameraScript::createInstance() {
  auto instance = std::make_shared<CameraScript>();
  instance->name = name;
  return instance;
}

void CameraScript::preInputVideo(Render::VideoRenderContext& context) {
  try {
    // With no resource or plugin, no script runs.
    if (!resource || !resource->plugin) return;
    std::unique_ptr<Plugin::ScriptPluginInstance> instance = resource->plugin->createEffectInstance(*this, &context);
    instance->executeEffect(resource->script);
  } catch (const std::exception& e) {
    System::Log::warn("Effect::CameraScript::preInputVideo", "script exception: %s", e.what());
  }
}

}  // namespace Effect
