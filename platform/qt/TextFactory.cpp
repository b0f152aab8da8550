/*
 * Each method forwards its arguments unchanged to the static create of TextFormat, TextLayout or
 * TrimmingSign and returns that call's status, so argument checks and error codes come from those
 * types.
 */
#include "platform/qt/TextFactory.h"

#include "platform/qt/QtApplication.h"

namespace Platform {

TextFactory::TextFactory() { QtApplication::ensure(); }

int32_t TextFactory::getSystemFontCollection(std::shared_ptr<const FontCollection>* out) const {
  // Only the font collection is handed out here, so the check for a null out lives here rather
  // than in a create function.
  if (!out) return kDrawInvalidArgument;
  *out = FontCollection::system();
  return kDrawOk;
}

int32_t TextFactory::createTextFormat(const std::wstring& family, int weight, FontStyle style, int stretch,
                                      float size, const std::wstring& locale,
                                      std::shared_ptr<TextFormat>* out) const {
  return TextFormat::create(family, weight, style, stretch, size, locale, out);
}

int32_t TextFactory::createTextLayout(const wchar_t* text, size_t length, const TextFormat& format, float maxWidth,
                                      float maxHeight, std::shared_ptr<TextLayout>* out) const {
  return TextLayout::create(text, length, format, maxWidth, maxHeight, out);
}

int32_t TextFactory::createEllipsisTrimmingSign(const TextFormat& format, std::shared_ptr<TrimmingSign>* out) const {
  return TrimmingSign::create(format, out);
}

}  // namespace Platform
