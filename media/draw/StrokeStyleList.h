#pragma once

#include "media/draw/ComResource.h"

namespace Resource {

// The four shared stroke styles, each made on first use: 0 dashes of three stroke widths on and off, 1 the
// standard dash, 2 round caps and joins (text outlines and figures), 3 bevelled joins.
class StrokeStyleList {
 public:
  StrokeStyleList();
  StrokeStyleList(const StrokeStyleList&) = delete;
  StrokeStyleList& operator=(const StrokeStyleList&) = delete;

  Media::ComResource<Platform::StrokeStyle> styles[4];
};

}  // namespace Resource
