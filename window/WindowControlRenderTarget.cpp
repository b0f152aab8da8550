/*
 * Builds drawing controls on the window service's shared target, with the service as draw scope.
 * The RenderTarget base is built before the windowService member, so it calls require() itself
 * instead of reading that member.
 */
#include "window/WindowControlRenderTarget.h"

#include "window/WindowService.h"

namespace Window {

WindowControlRenderTarget::WindowControlRenderTarget(ControlArea& area, int x, int y, int w, int h)
    : WindowControl(area, x, y, w, h),
      Media::RenderTarget(WindowService::require().target, &WindowService::require()),
      windowService(WindowService::require()),
      brushes(windowService.brushes) {}

WindowControlRenderTarget::WindowControlRenderTarget(WindowControl& parent, int x, int y, int w, int h)
    : WindowControl(parent, x, y, w, h),
      Media::RenderTarget(WindowService::require().target, &WindowService::require()),
      windowService(WindowService::require()),
      brushes(windowService.brushes) {}

}  // namespace Window
