/*
 * Builds the drawing service's draw and text factories and registers the fonts through the text
 * factory; Get finds the one registered instance.
 */
#include "media/Direct2DService.h"

#include "system/Exception.h"
#include "system/Service.h"

namespace Media {

Direct2DService::Direct2DService()
    : factory(std::make_unique<Platform::DrawFactory>()), writeFactory(std::make_unique<Platform::TextFactory>()) {
  // Runs in the body, so both factories already exist when the fonts are registered.
  fontManager.registerFont(*writeFactory);
}

Direct2DService::~Direct2DService() = default;

Direct2DService& Direct2DService::Get() {
  Direct2DService* service = System::Service<Direct2DService>::get();
  // Get throws rather than returning null when no instance is registered.
  if (!service) throw System::Exception::fromMessage("Media::Direct2DService::Get", "service not acquired.");
  return *service;
}

}  // namespace Media
