/*
 * Builds a docked window that draws to the window service's shared target. The WindowClient base
 * is built first, so windowService is set before RenderTarget reads it.
 */
#include "window/WindowClientRenderTarget.h"

#include "window/WindowService.h"

namespace Window {

WindowClientRenderTarget::WindowClientRenderTarget(const wchar_t* caption, const std::string& groupName,
                                                   const WindowClientLayout& layout)
    : WindowClient(caption, groupName, layout),
      Media::RenderTarget(windowService.target, &windowService),
      brushes(windowService.brushes) {}

}  // namespace Window
