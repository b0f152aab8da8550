/*
 * Runs a scene-change script. The pre-input pass asks for the before picture through the built-in
 * scene change's helper. The control pass hands the script its own buffer of that picture,
 * together with the progress, and the script draws the transition into the frame. getOutputView
 * returns the context's own view unchanged.
 */
#include "effects/transition/SceneChangeScript.h"

#include "effects/transition/SceneChange.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "plugin/script/ScriptPlugin.h"
#include "plugin/script/ScriptPluginInstance.h"
#include "render/RenderVideoWorker.h"
#include "render/VideoRenderContext.h"
#include "system/Log.h"

namespace Effect {

SceneChangeScript::SceneChangeScript() : ScriptEffect(nullptr, kControl, kVideo, L"シーンチェンジ") {
  type = kSceneChange;
}

std::shared_ptr<EffectBase> SceneChangeScript::createInstance() {
  auto instance = std::make_shared<SceneChangeScript>();
  instance->name = name;
  return instance;
}

void SceneChangeScript::preInputVideo(Render::VideoRenderContext& context) { SceneChange::requestBefore(context); }

Render::OutputView& SceneChangeScript::getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) {
  // The output view is the context's own, copied out of the context as its OutputView base, so a
  // script scene change leaves the view as it is.
  result = static_cast<const Render::OutputView&>(context);
  return result;
}

void SceneChangeScript::controlVideo(Render::VideoRenderContext& context) {
  constexpr const char* kPlace = "Effect::SceneChangeScript::controlVideo";
  Media::RenderBuffer* before = SceneChange::beforePicture(context, kPlace);
  // Without a before picture (beforePicture has already logged a warning), the frame keeps the
  // after picture.
  if (before == nullptr) return;
  // A script scene change publishes no handles.
  context.anchorList = nullptr;
  try {
    // With no resource or plug-in, no script runs and the frame keeps the after picture.
    if (!resource || !resource->plugin) return;
    std::unique_ptr<Plugin::ScriptPluginInstance> instance = resource->plugin->createEffectInstance(*this, &context);
    instance->objectImage = before->createResourceBuffer(true);
    instance->sceneChangeProgress = SceneChange::progressOf(context);
    // An exception from creating or running the script is caught below and logged, and the frame
    // is left as the script had drawn it so far.
    instance->executeEffect(resource->script);
  } catch (const std::exception& e) {
    System::Log::warn(kPlace, "script exception: %s", e.what());
  }
}

}  // namespace Effect
