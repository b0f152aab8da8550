/*
 * A script effect whose code is the text item's content: the text is converted to UTF-8 and run
 * through ScriptFilter::runScript on each frame's image. Its plugin is the one the script service
 * returns for a null key.
 */
#include "effects/script/ScriptEdit.h"

#include "media/gpu/ResourceBuffer.h"
#include "system/Text.h"

namespace Effect {

ScriptEdit::ScriptEdit() : ScriptFilter(kName, kFilter, kCategory) {}

ScriptEdit::~ScriptEdit() = default;

std::shared_ptr<EffectBase> ScriptEdit::createInstance() { return std::make_shared<ScriptEdit>(); }

void ScriptEdit::createShareResource() {
  ScriptEffect::createShareResource();
  resource->name = kName;
  // Without the script service's languages the control stays registered; its runs then report the missing
  // language.
  try {
    resource->plugin = scriptService->findScriptPlugin(nullptr);
  } catch (const std::exception&) {
    // An empty plugin makes every later run fail inside runScript's plugin check, which logs a
    // warning and leaves no image.
    resource->plugin.reset();
  }
}

EffectBase::ImageHolder& ScriptEdit::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  result = runScript(*this, context, std::move(input), System::wideToUtf8(script.text),
                     "Effect::ScriptEdit::filterVideo");
  return result;
}

}  // namespace Effect
