/*
 * Draws a window into an off-screen surface of the window's pixel size, handed to the RenderTarget
 * base, with the window as the surface's presenter.
 */
#include "media/draw/RenderTargetWindow.h"

#include "platform/qt/DrawSurface.h"
#include "system/Exception.h"

namespace Media {
namespace {

// Built in a helper so that the base constructor receives a ready surface; a creation failure
// throws before the base exists.
std::shared_ptr<Platform::DrawSurface> makeBackBuffer(int width, int height) {
  std::shared_ptr<Platform::DrawSurface> surface;
  if (int32_t hr = Platform::DrawSurface::create(width, height, &surface); hr < 0)
    throw System::Exception::fromHResult("factory->CreateHwndRenderTarget", "Media::RenderTargetWindow::RenderTargetWindow",
                                         hr);
  return surface;
}

}  // namespace

RenderTargetWindow::RenderTargetWindow(int width, int height, Platform::SurfacePresenter* presenter)
    : RenderTarget(makeBackBuffer(width, height), nullptr) {
  target->setPresenter(presenter);
  target->setAntialiasMode(Platform::AntialiasMode::PerPrimitive);
  target->setTextAntialiasMode(Platform::TextAntialiasMode::ClearType);
}

void RenderTargetWindow::resize(int width, int height) {
  if (int32_t hr = target->resize(width, height); hr < 0)
    throw System::Exception::fromHResult("target->Resize", "Media::RenderTargetWindow::resize", hr);
  // The clip changes only after a successful resize: resize(640, 480) gives a clip of (0, 0, 640,
  // 480).
  clip = {0, 0, width, height};
}

}  // namespace Media
