#pragma once

#include <memory>

#include "effect/script/ScriptEffect.h"

namespace Effect {

// A camera effect from a "*.cam2" (or legacy "*.cam") script: it runs its script when the camera sets up, before
// any object of the camera's range is drawn.
class CameraScript : public ScriptEffect {
 public:
  CameraScript();
  std::shared_ptr<EffectBase> createInstance() override;
  void preInputVideo(Render::VideoRenderContext& context) override;
};

}  // namespace Effect
