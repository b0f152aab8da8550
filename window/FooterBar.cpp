/*
 * Draws the main window's bottom strip into the window service's back buffer. setText and
 * setProgress store the texts and redraw only on a change. draw fills the strip and lays out the
 * left (or progress) text and the right text with the footer format that createFooterFormat builds
 * from the style settings.
 */
#include "window/FooterBar.h"

#include <algorithm>
#include <cmath>

#include "media/draw/FontManager.h"
#include "media/draw/TextLayout.h"
#include "platform/qt/TextLayout.h"
#include "system/Exception.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/TranslateService.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace Window {
namespace {

// A value of just a size, such as 12, uses the default family; a part after the first comma names
// the family. Throws when the settings service is not acquired.
void createFooterFormat(std::shared_ptr<Platform::TextFormat>* out) {
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  if (!settings) throw System::Exception::fromMessage("Window::FooterBar::FooterBar", "service not acquired.");
  std::vector<System::IniFile::VALUE> parts = settings->font().getValue("Footer").split(",");
  const float size = parts[0].toFloat();
  const std::wstring family = parts.size() >= 2 ? parts[1].toString() : Media::FontManager::defaultFamily();
  *out = Resource::TextFormat::create(family, size);
}

}  // namespace

FooterBar::FooterBar(WindowService& service)
    : Media::RenderTarget(service.target, &service),
      service_(service),
      brushes_(service.brushes),
      format_(&createFooterFormat) {}

void FooterBar::setText(const wchar_t* left, const wchar_t* right) {
  bool changed = false;
  // Comparing the stored string with the new one keeps an unchanged text from causing a redraw.
  if (left && left_ != left) {
    left_ = left;
    changed = true;
  }
  if (right && right_ != right) {
    right_ = right;
    changed = true;
  }
  if (changed) draw();
}

void FooterBar::setProgress(const wchar_t* message, const wchar_t* detail, float progress) {
  std::wstring text =
      message ? Translate::TranslateService::translate(Translate::TranslateService::Kind::Message, message) : L"";
  if (detail) text += std::wstring(L" ") + detail;
  // Same text as shown: only a progress change redraws, and the cursor stays as it was set when
  // that text first showed.
  if (text == message_) {
    if (progress != progress_) {
      progress_ = progress;
      draw();
    }
    return;
  }
  message_ = std::move(text);
  WindowMouseService* mouse = System::Service<WindowMouseService>::get();
  if (mouse)
    mouse->setDefaultCursor(message_.empty() ? WindowMouseService::Cursor::Arrow : WindowMouseService::Cursor::Wait);
  progress_ = progress;
  draw();
}

bool FooterBar::showBlockingWait(const wchar_t* message, const wchar_t* detail) {
  if (!message_.empty()) return false;
  setProgress(message, detail, 0.0f);
  if (Platform::NativeWindow* window = service_.window()) window->showNow();
  return true;
}

void FooterBar::draw() {
  const int width = service_.clientRect().width;
  const int height = StyleMetrics::footerHeight;
  const int clientHeight = service_.clientRect().height;
  if (width <= 0 || height <= 0) return;
  // The scope covers the bottom strip of the client area, so a client 600 high with a footer 24
  // high gives rows 576 to 600. The fills use strip coordinates, and the direct text calls add
  // origin.
  DrawScope scope(*this, 0, clientHeight - height, width, clientHeight, true);
  if (!message_.empty()) {
    fillRectangle(0, 0, width, height, brushes_.footerProgressBack.get());
    // The bar's width is the progress fraction of the strip: 0.25 of a strip 800 wide fills 200
    // pixels.
    if (progress_ > 0.0f)
      fillRectangle(0, 0, static_cast<int>(static_cast<float>(width) * progress_), height,
                    brushes_.footerProgressBar.get());
  } else {
    fillRectangle(0, 0, width, height, brushes_.footer.get());
  }
  // A footer 24 high gives a margin of 8, used at the left edge, right of the right text and
  // between the two texts.
  const int margin = height / 3;
  const std::wstring& shownLeft = message_.empty() ? left_ : message_;
  Resource::TextLayout leftLayout;
  leftLayout.resource = Resource::TextLayout::create(*format_.get(), shownLeft.c_str(), shownLeft.size());
  Resource::TextLayout rightLayout;
  rightLayout.resource = Resource::TextLayout::create(*format_.get(), right_.c_str(), right_.size());
  const Platform::TextMetrics leftSize = leftLayout.getMetrics();
  const Platform::TextMetrics rightSize = rightLayout.getMetrics();

  // A right text 100.4 wide in a strip 800 wide gives rightX = 800 - 101 - 8 = 691, so the left
  // text is clipped at 683.
  const int rightX = width - static_cast<int>(std::ceil(rightSize.width)) - margin;
  if (!right_.empty()) {
    const int y = (height - static_cast<int>(std::ceil(rightSize.height))) / 2;
    target->drawTextLayout({static_cast<float>(origin.x + rightX), static_cast<float>(origin.y + y)},
                           *rightLayout.get(), *brushes_.text.get(), true);
  }
  if (!shownLeft.empty()) {
    const int y = (height - static_cast<int>(std::ceil(leftSize.height))) / 2;
    // Clipped on the right at the right text's start less the margin; a limit of exactly 0 does not clip.
    const int limit = rightX - margin;
    const int clipRight = limit == 0 ? width : std::min(limit, width);
    DrawScope clipScope(*this, 0, 0, std::max(clipRight, 0), height);
    target->drawTextLayout({static_cast<float>(origin.x + margin), static_cast<float>(origin.y + y)}, *leftLayout.get(),
                           *brushes_.text.get(), true);
  }
}

}  // namespace Window
