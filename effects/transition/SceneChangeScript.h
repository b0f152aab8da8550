#pragma once

#include <memory>

#include "effect/script/ScriptEffect.h"
#include "effects/output/OutputShaderEffect.h"

namespace Effect {

// A scene change from a "*.scn2" (or legacy "*.scn") script: the before picture is rendered in the pre-input
// pass as for the built-in scene change; the script gets a copy of it as its object image and the progress, and
// draws the transition into the frame through the script API.
class SceneChangeScript : public ScriptEffect, public OutputShaderEffect {
 public:
  SceneChangeScript();
  std::shared_ptr<EffectBase> createInstance() override;
  void preInputVideo(Render::VideoRenderContext& context) override;
  void controlVideo(Render::VideoRenderContext& context) override;
  Render::OutputView& getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) override;
};

}  // namespace Effect
