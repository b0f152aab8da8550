#pragma once

#include "media/draw/RenderTarget.h"
#include "window/WindowClient.h"

namespace Window {

class StyleBrushSet;

// A docked component window that draws: it shares the main window's back buffer and draw levels and reaches
// the style brushes.
class WindowClientRenderTarget : public WindowClient, public Media::RenderTarget {
 public:
  WindowClientRenderTarget(const wchar_t* caption, const std::string& groupName, const WindowClientLayout& layout);

  StyleBrushSet& brushes;
};

}  // namespace Window
