/*
 * Paints the title strip: a header-coloured band of titleHeaderHeight, then background in the 2
 * extra pixels below it, then the caption and the optional info text. The constructor removes the
 * control from the mouse service.
 */
#include "window/control/TitleHeaderControl.h"

#include "system/TranslateService.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/control/PaintScope.h"

namespace Control {

TitleHeaderControl::TitleHeaderControl(Window::ControlArea& area, const std::wstring& caption)
    : WindowControlRenderTarget(area, 0, 0, 0, Window::StyleMetrics::titleHeaderHeight + 2), caption(caption) {
  mouseService.unregisterMouse(this);
}

void TitleHeaderControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, t = Window::StyleMetrics::titleHeaderHeight;
  fillRectangle(0, 0, w, t, brushes.titleHeader.get());
  fillRectangle(0, t, w, fullRect.height, brushes.background.get());
  Platform::TextFormat& format = *fontResource->controlSmall.get();
  // The caption is stored untranslated and translated again at every paint.
  const ControlText title(format, Translate::TranslateService::translate(Translate::TranslateService::Kind::Menu,
                                                                         caption.c_str()));
  title.draw(*this, 3, (t - title.height) / 2 + 1, brushes.text.get());
  if (!infoText.empty()) {
    const ControlText info(format, infoText);
    // The caption starts at x 3, so the info text leaves a 6-pixel gap after it.
    info.draw(*this, title.width + 9, (t - info.height) / 2 + 1, brushes.text.get());
  }
}

}  // namespace Control
