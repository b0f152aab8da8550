#pragma once

#include <memory>
#include <string>

#include "effect/script/ScriptEffect.h"

namespace Effect {

// An animation effect of a script file: its section's script runs on the incoming image and what the script
// leaves (or nothing, when it drew the object itself or dropped the image) goes on down the chain.
class ScriptFilter : public ScriptEffect {
 public:
  static constexpr const wchar_t* kCategory = L"アニメーション効果";

  ScriptFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  // One run of a script text for an effect: a fresh instance of the effect's language bound to the effect and
  // the context, given the image, run, and its image taken back. Any failure is logged at WARN ("script
  // exception: ...") at the place and gives no image; the incoming image is released either way.
  static ImageHolder runScript(ScriptEffect& effect, Render::VideoRenderContext& context, ImageHolder input,
                               const std::string& script, const char* place);

 protected:
  ScriptFilter(const wchar_t* name, uint8_t kind, const wchar_t* category);
};

}  // namespace Effect
