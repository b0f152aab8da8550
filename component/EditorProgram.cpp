#include "component/EditorProgram.h"

#include <string>

#include "component/ComponentStages.h"
#include "effect/EffectService.h"
#include "effect/script/ScriptLoader.h"
#include "effects/EffectCatalogue.h"
#include "media/draw/TextDraw.h"
#include "system/Color.h"
#include "window/Application.h"

namespace Component {
namespace {

// A preset colour of the running registry's palettes by its exact name. Render threads ask while they draw;
// the preset colours change only inside update sections, which no render pass overlaps.
bool findPresetColor(const std::wstring& name, System::ColorRGBA* color) {
  const Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry) return false;
  const auto found = registry->paletteManager.presetColors.find(name);
  if (found == registry->paletteManager.presetColors.end()) return false;
  *color = found->second->color.color;
  return true;
}

}  // namespace

int runEditor(int argc, char** argv) {
  // Registered when the program makes the effect registry.
  Effect::EffectCatalogue::install(&Effect::ScriptLoader::loadScripts);
  // Colour tags of texts name the palettes' preset colours.
  Media::TextDraw::setPresetColorLookup(&findPresetColor);
  Window::Application::setComponentStages(componentStages());
  return Window::Application::run(argc, argv);
}

}  // namespace Component
