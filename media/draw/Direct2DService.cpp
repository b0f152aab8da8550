/*
 * Builds the drawing and text factories, registers fonts with the text factory, and installs the
 * text-effect hooks that list font families. Get throws when no service has been acquired.
 */
#include "media/draw/Direct2DService.h"

#include "effect/EffectHooks.h"
#include "system/Exception.h"
#include "system/Service.h"

namespace Media {

Direct2DService::Direct2DService()
    : factory(std::make_unique<Platform::DrawFactory>()), writeFactory(std::make_unique<Platform::TextFactory>()) {
  fontManager.registerFont(*writeFactory);
  // The font choice of text effects lists every registered family by name, the style's default preselected.
  Effect::EffectHooks& hooks = Effect::EffectHooks::get();
  // The hook looks the service up at each call instead of capturing this, so once no service
  // exists it returns an empty list.
  hooks.fontFamilies = [] {
    std::vector<std::wstring> names;
    if (Direct2DService* service = System::Service<Direct2DService>::get())
      for (FontDefine* entry : service->fontManager.getFontList()) names.push_back(entry->name);
    return names;
  };
  hooks.defaultFontFamily = [] { return FontManager::defaultFamily(); };
}

Direct2DService::~Direct2DService() = default;

Direct2DService& Direct2DService::Get() {
  Direct2DService* service = System::Service<Direct2DService>::get();
  if (!service) throw System::Exception::fromMessage("Media::Direct2DService::Get", "service not acquired.");
  return *service;
}

}  // namespace Media
