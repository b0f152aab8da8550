/*
 * Turns a font from the drawing service's font manager into a sized face, then measures glyphs and
 * builds their outlines. setFont must run first. It fills face.resource along with the scale,
 * baseline and line height that measure and the glyph getters rely on. Once the resource is set,
 * face.get() returns it without calling any generator.
 */
#include "media/draw/FontFace.h"

#include "media/draw/Direct2DService.h"
#include "platform/qt/FontCollection.h"
#include "platform/qt/PathGeometry.h"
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
  // scale turns design units into the chosen size, and a face reporting 0 units per em is treated
  // as 1. For example, size 16 at 2048 units gives 0.0078125, so an ascent of 1638 gives a
  // baseline of about 12.8.
  scale = size / static_cast<float>(metrics.designUnitsPerEm ? metrics.designUnitsPerEm : 1);
  // Vertical text ignores the font's metrics: the baseline sits at half the size and each line is
  // one size tall.
  if (vertical) {
    baseline = size * 0.5f;
    lineHeight = size;
  } else {
    baseline = metrics.ascent * scale;
    lineHeight = (metrics.ascent + metrics.lineGap + metrics.descent) * scale;
  }
}

void FontFace::measure(Glyph& glyph, const char* place) {
  Platform::GlyphMetrics m;
  if (int32_t hr = face.get()->getDesignGlyphMetrics(&glyph.index, 1, &m); hr < 0)
    throw System::Exception::fromHResult("get()->GetDesignGlyphMetrics", place, hr);
  glyph.designLeftSideBearing = m.leftSideBearing;
  glyph.designAdvanceWidth = m.advanceWidth;
  glyph.designRightSideBearing = m.rightSideBearing;
  glyph.designTopSideBearing = m.topSideBearing;
  glyph.designAdvanceHeight = m.advanceHeight;
  glyph.designBottomSideBearing = m.bottomSideBearing;
  glyph.designVerticalOriginY = m.verticalOriginY;
  glyph.advanceX = static_cast<float>(m.advanceWidth) * scale;
  glyph.advanceY = static_cast<float>(m.advanceHeight) * scale;
  glyph.offsetX = glyph.offsetY = 0.0f;
  glyph.leftBearing = static_cast<float>(m.leftSideBearing) * scale;
  glyph.rightBearing = static_cast<float>(m.rightSideBearing) * scale;
  glyph.topBearing = static_cast<float>(m.topSideBearing) * scale;
  glyph.bottomBearing = static_cast<float>(m.bottomSideBearing) * scale;
  // Offsets and overhangs start at 0 here. Only getGlyphHorizon sets the overhangs afterwards, so
  // vertical glyphs keep 0.
  glyph.leftOverhang = glyph.rightOverhang = glyph.topOverhang = glyph.bottomOverhang = 0.0f;
}

void FontFace::getGlyphHorizon(uint32_t codePoint, Glyph& glyph) {
  face.get()->getGlyphIndices(&codePoint, 1, &glyph.index);
  measure(glyph, "Resource::FontFace::getGlyphHorizon");
  // A negative bearing means ink past the box edge, and its magnitude becomes the overhang: a left
  // bearing of -1.5 gives an overhang of 1.5, while a positive bearing gives 0.
  auto overhang = [](float bearing) { return bearing < 0.0f ? -bearing : 0.0f; };
  glyph.leftOverhang = overhang(glyph.leftBearing);
  glyph.rightOverhang = overhang(glyph.rightBearing);
  glyph.topOverhang = overhang(glyph.topBearing);
  glyph.bottomOverhang = overhang(glyph.bottomBearing);
}

void FontFace::getGlyphVertical(uint32_t codePoint, Glyph& glyph) {
  Platform::FontFace* f = face.get();
  uint16_t nominal = 0;
  // The nominal glyph of the code point is mapped to its vertical variant, which measure then
  // reads.
  f->getGlyphIndices(&codePoint, 1, &nominal);
  f->getVerticalGlyphVariants(&nominal, 1, &glyph.index);
  measure(glyph, "Resource::FontFace::getGlyphVertical");
}

void FontFace::getOutline(Platform::PathGeometry& geometry, const Glyph& glyph) {
  const char* const place = "Resource::FontFace::getOutline";
  std::shared_ptr<Platform::GeometrySink> sink;
  if (int32_t hr = geometry.open(&sink); hr < 0) throw System::Exception::fromHResult("geometry->Open", place, hr);
  // One glyph is outlined at the face's size, with no advances or offsets, into the sink opened on
  // geometry. Closing the sink completes the geometry, and each failure throws with its HRESULT.
  if (int32_t hr = face.get()->getGlyphRunOutline(size, &glyph.index, nullptr, nullptr, 1, *sink); hr < 0)
    throw System::Exception::fromHResult("get()->GetGlyphRunOutline", place, hr);
  if (int32_t hr = sink->close(); hr < 0) throw System::Exception::fromHResult("slink->Close", place, hr);
}

}  // namespace Resource
