#pragma once

#include <cstdint>
#include <string>

#include "media/draw/ComResource.h"

namespace Resource {

// A font face of one size with the line measures that glyph-by-glyph text drawing needs.
class FontFace {
 public:
  // The measures of one glyph in pixels, with the font's design metrics it came from.
  struct Glyph {
    float advanceX = 0.0f, advanceY = 0.0f;
    float offsetX = 0.0f, offsetY = 0.0f;
    float leftBearing = 0.0f, rightBearing = 0.0f, topBearing = 0.0f, bottomBearing = 0.0f;
    // How far the ink reaches past each side of the advance box (the negative bearings), 0 otherwise.
    float leftOverhang = 0.0f, rightOverhang = 0.0f, topOverhang = 0.0f, bottomOverhang = 0.0f;
    uint16_t index = 0;
    int32_t designLeftSideBearing = 0;
    uint32_t designAdvanceWidth = 0;
    int32_t designRightSideBearing = 0;
    int32_t designTopSideBearing = 0;
    uint32_t designAdvanceHeight = 0;
    int32_t designBottomSideBearing = 0;
    int32_t designVerticalOriginY = 0;
  };

  // Makes the face of a family (Media::FontManager::getFont) and its measures; the previous face stays when
  // making it fails.
  void setFont(const std::wstring& name, float size, bool bold, bool italic, bool vertical);

  // The glyph of a code point (a whole character: the text is UTF-32) with its horizontal measures.
  void getGlyphHorizon(uint32_t codePoint, Glyph& glyph);
  // The vertical form of the character's glyph, where the face has one, with its measures; the overhangs stay 0.
  void getGlyphVertical(uint32_t codePoint, Glyph& glyph);
  // Writes the glyph's outline at the face's size into an unopened geometry, baseline origin at (0, 0).
  void getOutline(Platform::PathGeometry& geometry, const Glyph& glyph);

  Media::ComResource<Platform::FontFace> face;
  float size = 0.0f;
  float vertical = 0.0f;  // 1 for vertical writing
  float lineHeight = 0.0f;
  // Horizontal: from the top of a line to its baseline; vertical: from the line's edge to its centre.
  float baseline = 0.0f;
  float scale = 0.0f;  // pixels per design unit

 private:
  void measure(Glyph& glyph, const char* place);
};

}  // namespace Resource
