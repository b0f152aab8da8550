#include "media/draw/FontFace.h"

#include "media/draw/Direct2DService.h"
#include "platform/qt/FontCollection.h"
#include "system/Exception.h"

namespace Resource {

void FontFace::setFont(const std::wstring& name, float size, bool bold, bool italic, bool vertical) {
  std::shared_ptr<const Platform::Font> font = Media::Direct2DService::Get().fontManager.getFont(name, bold, italic);
  std::shared_ptr<Platform::FontFace> made;
  if (int32_t hr = font->createFontFace(&made); hr < 0)
    throw System::Exception::fromHResult("font->CreateFontFace", "Resource::FontFace::setFont", hr);
  face.resource = std::move(made);
  this->size = size;
  this->vertical = vertical ? 1.0f : 0.0f;
  const Platform::FontMetrics& metrics = face.resource->metrics();
  scale = size / static_cast<float>(metrics.designUnitsPerEm ? metrics.designUnitsPerEm : 1);
  if (vertical) {
    baseline = size * 0.5f;
    lineHeight = size;
  } else {
    baseline = metrics.ascent * scale;
    lineHeight = (metrics.ascent + metrics.lineGap + metrics.descent) * scale;
  }
}

}  // namespace Resource
