/*
 * Wraps a platform text format that is shared and built from a family name and a size through the
 * global write factory. On first request it also caches two derived values: the line height,
 * measured by laying out an empty string with the format, and an ellipsis trimming sign. Every
 * failing factory or layout call throws a System::Exception carrying the negative result code.
 */
#include "media/draw/TextFormat.h"

#include "media/draw/Direct2DService.h"
#include "media/draw/TextLayout.h"
#include "platform/qt/TextLayout.h"

namespace Resource {

TextFormat::TextFormat(Generator generator) : Media::ComResource<Platform::TextFormat>(std::move(generator)) {}

TextFormat::~TextFormat() {
  // The sign, which was made from this format, is released before the format itself.
  trimmingSign.reset();
  resource.reset();
}

std::shared_ptr<Platform::TextFormat> TextFormat::create(const std::wstring& family, float size) {
  std::shared_ptr<Platform::TextFormat> format;
  if (int32_t hr = Media::Direct2DService::Get().writeFactory->createTextFormat(
          family, 400, Platform::FontStyle::Normal, 5, size, L"", &format);
      hr < 0)
    throw System::Exception::fromHResult("Direct2DService::Get().writeFactory->CreateTextFormat",
                                         "Resource::TextFormat::create", hr);
  format->setWordWrapping(Platform::WordWrapping::NoWrap);
  return format;
}

std::wstring TextFormat::getName() { return get()->familyName(); }

float TextFormat::getHeight() {
  // A height of 0 doubles as "not measured yet".
  if (height != 0.0f) return height;
  TextLayout layout;
  // An empty text still yields the metrics of one line, so its height is the format's line height.
  layout.resource = TextLayout::create(*get(), L"");
  height = layout.getMetrics().height;
  return height;
}

const std::shared_ptr<Platform::TrimmingSign>& TextFormat::getTrimmingSign() {
  // If creation throws, the member stays empty and the next call tries again.
  if (!trimmingSign) {
    std::shared_ptr<Platform::TrimmingSign> sign;
    if (int32_t hr = Media::Direct2DService::Get().writeFactory->createEllipsisTrimmingSign(*get(), &sign); hr < 0)
      throw System::Exception::fromHResult("Direct2DService::Get().writeFactory->CreateEllipsisTrimmingSign",
                                           "Resource::TextFormat::getTrimmingSign", hr);
    trimmingSign = std::move(sign);
  }
  return trimmingSign;
}

}  // namespace Resource
