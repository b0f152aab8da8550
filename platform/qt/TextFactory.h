/*
 * Declares a stateless factory for the text objects; each method writes its result through out and
 * returns a status code.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/qt/FontCollection.h"
#include "platform/qt/TextFormat.h"
#include "platform/qt/TextLayout.h"

namespace Platform {

// Makes the text objects: the system's font collection, text formats, layouts and trimming signs.
class TextFactory {
 public:
  // Construction calls QtApplication::ensure, so it has run before any object is made through this
  // factory.
  TextFactory();

  int32_t getSystemFontCollection(std::shared_ptr<const FontCollection>* out) const;
  int32_t createTextFormat(const std::wstring& family, int weight, FontStyle style, int stretch, float size,
                           const std::wstring& locale, std::shared_ptr<TextFormat>* out) const;
  int32_t createTextLayout(const wchar_t* text, size_t length, const TextFormat& format, float maxWidth,
                           float maxHeight, std::shared_ptr<TextLayout>* out) const;
  int32_t createEllipsisTrimmingSign(const TextFormat& format, std::shared_ptr<TrimmingSign>* out) const;
};

}  // namespace Platform
