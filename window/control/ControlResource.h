#pragma once

#include "media/draw/StrokeStyleList.h"
#include "media/draw/TextFormat.h"
#include "system/Service.h"

namespace Control {

// The drawing resources the controls share: the style's "Control" text format, its smaller form (80 % of the
// size, for title strips), the "EditControl" format of text inputs, the text window's "TextEdit" format, and the
// stroke styles. Each is made on first use from the style file's "Font" section ("size" or "size,family";
// DefaultFamily serves a value without one).
// One process-wide instance held by every control (ControlResource::Ref), so it lives while controls exist.
class ControlResource {
 public:
  using Ref = System::ServiceRef<ControlResource>;

  ControlResource();
  ControlResource(const ControlResource&) = delete;
  ControlResource& operator=(const ControlResource&) = delete;

  Resource::TextFormat control;
  Resource::TextFormat controlSmall;
  Resource::TextFormat editControl;
  Resource::TextFormat textEdit;
  Resource::StrokeStyleList strokeStyles;

  // The round-capped stroke style (icon glyphs, check marks).
  Platform::StrokeStyle* roundStroke() { return strokeStyles.styles[2].get(); }
};

}  // namespace Control
