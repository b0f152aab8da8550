#pragma once

#include <string>

#include "media/draw/ComResource.h"

namespace Resource {

// A font face of one size with the line measures that glyph-by-glyph text drawing needs.
class FontFace {
 public:
  // Makes the face of a family (Media::FontManager::getFont) and its measures; the previous face stays when
  // making it fails.
  void setFont(const std::wstring& name, float size, bool bold, bool italic, bool vertical);

  Media::ComResource<Platform::FontFace> face;
  float size = 0.0f;
  float vertical = 0.0f;  // 1 for vertical writing
  float lineHeight = 0.0f;
  // Horizontal: from the top of a line to its baseline; vertical: from the line's edge to its centre.
  float baseline = 0.0f;
  float scale = 0.0f;  // pixels per design unit
};

}  // namespace Resource
