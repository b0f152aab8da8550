/*
 * Makes Qt fonts from a format's font fields, measured on one shared 96-dpi reference image,
 * builds ellipsis trimming signs in those fonts, and creates and checks text formats. TextHitTest
 * also uses fontOf and referenceDevice, so its layouts match these measurements.
 */
#include "platform/qt/TextFormat.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "platform/qt/DrawQt.h"
#include "platform/qt/QtApplication.h"

namespace Platform {

// Created once, on first use and after QtApplication::ensure, and kept for the program's life as
// the device that fonts and layouts are measured against.
QPaintDevice* referenceDevice() {
  static QImage* device = [] {
    QtApplication::ensure();
    auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    // 96 dots per inch.
    image->setDotsPerMeterX(3780);
    image->setDotsPerMeterY(3780);
    return image;
  }();
  return device;
}

ScaledFont fontOf(const std::wstring& family, int weight, FontStyle style, int stretch, float size) {
  // Qt stretch percentages for classes 1 to 9 after clamping: class 5 gives 100 and class 1 gives
  // 50.
  static const int stretches[] = {50, 62, 75, 87, 100, 112, 125, 150, 200};
  // Qt's font engines take whole pixel sizes (20.48 would be set as 20). Unhinted design metrics scale with the
  // size, so the text is set at the nearest whole size and everything is scaled by the rest.
  const int whole = std::max(1, static_cast<int>(std::lround(size)));
  // Example: 20.48 gives whole 20 and factor 1.024; 0.3 rounds to 0, is raised to 1 and gives
  // factor 0.3.
  ScaledFont scaled{QFont(toQString(family)), static_cast<qreal>(size) / whole};
  QFont& font = scaled.font;
  // Point size at the reference device's resolution, so that the pixel size comes out exactly.
  font.setPointSizeF(whole * 72.0 / referenceDevice()->logicalDpiY());
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  font.setStyle(style == FontStyle::Italic    ? QFont::StyleItalic
                : style == FontStyle::Oblique ? QFont::StyleOblique
                                              : QFont::StyleNormal);
  font.setStretch(stretches[std::clamp(stretch, 1, 9) - 1]);
  // Unhinted outlines and fractional advances, the same at every size.
  font.setHintingPreference(QFont::PreferNoHinting);
  return scaled;
}

// Uses the ellipsis character if the font has it, else three full stops; the width is the
// whole-size advance times the factor.
int32_t TrimmingSign::create(const TextFormat& format, std::shared_ptr<TrimmingSign>* out) {
  if (!out) return kDrawInvalidArgument;
  std::shared_ptr<TrimmingSign> sign(new TrimmingSign());
  const ScaledFont font = fontOf(format.familyName(), format.fontWeight(), format.fontStyle(), format.fontStretch(),
                                 format.fontSize());
  QFontMetricsF metrics(font.font, referenceDevice());
  const QChar ellipsis(0x2026);
  QString text = metrics.inFont(ellipsis) ? QString(ellipsis) : QStringLiteral("...");
  sign->text_ = toWString(text);
  sign->width_ = static_cast<float>(metrics.horizontalAdvance(text) * font.factor);
  *out = std::move(sign);
  return kDrawOk;
}

int32_t TextFormat::create(const std::wstring& family, int weight, FontStyle style, int stretch, float size,
                           const std::wstring& locale, std::shared_ptr<TextFormat>* out) {
  // Out is cleared first, so a refused argument leaves it null; NaN and infinity fail isfinite.
  if (!out) return kDrawInvalidArgument;
  *out = nullptr;
  if (!std::isfinite(size) || size <= 0.0f || weight < 1 || weight > 999 || stretch < 1 || stretch > 9)
    return kDrawInvalidArgument;
  // A style cast from another integer is refused.
  if (style != FontStyle::Normal && style != FontStyle::Oblique && style != FontStyle::Italic)
    return kDrawInvalidArgument;
  std::shared_ptr<TextFormat> format(new TextFormat());
  format->family_ = family;
  format->weight_ = weight;
  format->style_ = style;
  format->stretch_ = stretch;
  format->size_ = size;
  format->locale_ = locale;
  *out = std::move(format);
  return kDrawOk;
}

int32_t TextFormat::setWordWrapping(WordWrapping wrapping) {
  // Each setter checks the enum as an integer against its range; a refused value leaves the format
  // unchanged.
  if (static_cast<int>(wrapping) < 0 || static_cast<int>(wrapping) > 4) return kDrawInvalidArgument;
  wrapping_ = wrapping;
  return kDrawOk;
}

int32_t TextFormat::setTextAlignment(TextAlignment alignment) {
  if (static_cast<int>(alignment) < 0 || static_cast<int>(alignment) > 3) return kDrawInvalidArgument;
  textAlignment_ = alignment;
  return kDrawOk;
}

int32_t TextFormat::setParagraphAlignment(ParagraphAlignment alignment) {
  if (static_cast<int>(alignment) < 0 || static_cast<int>(alignment) > 2) return kDrawInvalidArgument;
  paragraphAlignment_ = alignment;
  return kDrawOk;
}

int32_t TextFormat::setTrimming(TrimmingGranularity granularity, std::shared_ptr<TrimmingSign> sign) {
  // The sign is stored as given, null included.
  if (static_cast<int>(granularity) < 0 || static_cast<int>(granularity) > 2) return kDrawInvalidArgument;
  trimming_.granularity = granularity;
  trimming_.sign = std::move(sign);
  return kDrawOk;
}

}  // namespace Platform
