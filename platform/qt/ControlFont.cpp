/*
 * Builds a QFont with the given family, normal weight and no italics, and reports its family and
 * pixel height.
 */
#include "platform/qt/ControlFont.h"

#include "platform/qt/ControlFontData.h"
#include "platform/qt/DrawQt.h"
#include "platform/qt/QtApplication.h"

namespace Platform {

ControlFont::ControlFont(const std::wstring& family, int pixelHeight) : data_(std::make_unique<Data>()) {
  QtApplication::ensure();
  data_->font.setFamily(toQString(family));
  data_->font.setWeight(QFont::Normal);
  data_->font.setItalic(false);
  if (pixelHeight > 0) data_->font.setPixelSize(pixelHeight);
}

ControlFont::~ControlFont() = default;

std::wstring ControlFont::family() const { return toWString(data_->font.family()); }

// QFont gives -1 when no pixel size was set, which becomes 0 here, meaning the default size.
int ControlFont::pixelHeight() const { return std::max(0, data_->font.pixelSize()); }

}  // namespace Platform
