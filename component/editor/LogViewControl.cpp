/*
 * procMove counts the lines that fit and starts or stops a 200 ms poll timer when the control
 * becomes shown or hidden. tick reads the log service's change counter and, on a change, jumps to
 * the newest lines through the owner. procPaint collects the lines that fit under the log
 * service's mutex and draws them upwards from the bottom edge.
 */
#include "component/editor/LogViewControl.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "component/editor/LogComponent.h"
#include "platform/qt/TextFormat.h"
#include "system/StringHelper.h"
#include "system/Text.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/ControlText.h"
#include "window/control/PaintScope.h"

namespace Component {

LogViewControl::LogViewControl(Window::ControlArea& area, LogComponent& owner)
    : WindowControlRenderTarget(area, 0, Window::StyleMetrics::titleHeaderHeight + 2,
                                -Window::StyleMetrics::scrollBarSize, 0),
      owner(owner) {
  // The text area takes no mouse input of its own.
  mouseService.unregisterMouse(this);
  // At least 1, since it divides pixel heights in procMove and in the owner's drag.
  lineHeight = std::max(1, static_cast<int>(std::ceil(textFormats[Resource::ResourceService::kLog]->getHeight())));
}

LogViewControl::~LogViewControl() {
  // Only a shown control has its timer registered with the window service.
  if (!shown) return;
  try {
    windowService.removeWaitHandle(timer.handle());
    timer.clear();
  } catch (const std::exception&) {
    // logged by the exception builder
  }
}

std::wstring LogViewControl::shortenLambdaName(const std::string& text) {
  // A log line may quote what a file held (a path, a script's text), up to the line's length.
  std::string shortened;
  size_t copied = 0;
  for (const System::MarkedSpan& name : System::findMarkedSpans(text, "<lambda", ">::operator ()", 1)) {
    shortened.append(text, copied, name.begin - copied);
    shortened += "<lambda>";
    copied = name.end;
  }
  shortened.append(text, copied, std::string::npos);
  return System::utf8ToWide(shortened);
}

System::ColorRGBA LogViewControl::levelColor(uint32_t rgb) {
  // For example, 0xFF8000 gives red 1.0, green 128/255 (about 0.50) and blue 0.
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f};
}

void LogViewControl::procMove() {
  // One more than fit whole, for a partly shown line at the top: a height of 100 with lineHeight
  // 16 gives 7.
  visibleLines = fullRect.height / lineHeight + 1;
  const bool now = visible && fullRect.width > 0 && fullRect.height > 0;
  // The timer is started or stopped only when the shown state actually changes.
  if (now == shown) return;
  shown = now;
  if (shown) {
    timer.setInterval(kPollMs);
    windowService.addWaitHandle(timer, [this] { tick(); });
  } else {
    timer.clear();
    windowService.removeWaitHandle(timer.handle());
  }
}

void LogViewControl::tick() {
  const int32_t count = logger->getViewChangeCount();
  if (count == lastCount) return;
  lastCount = count;
  {
    std::lock_guard<std::mutex> lock(logger->mutex());
    totalLines = static_cast<int>(logger->getViewLineCount());
    // A top line equal to the count is clamped by updateScroll to total minus visible, which puts
    // the newest line on the bottom edge.
    topLine = totalLines;
  }
  owner.updateScroll();
  owner.procPaint();
}

void LogViewControl::collectLines() {
  lines.clear();
  std::lock_guard<std::mutex> lock(logger->mutex());
  const int total = static_cast<int>(logger->getViewLineCount());
  const int first = std::max(0, total - topLine - visibleLines);
  if (visibleLines <= 0) return;
  const int last = std::min(total - 1, first + visibleLines - 1);
  for (int i = first; i <= last; ++i) {
    const System::Log::Logger::ViewLine& line = logger->getViewLine(static_cast<size_t>(i));
    lines.push_back({line.type, line.text});
  }
}

void LogViewControl::procPaint() {
  if (!shown) return;
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  const int h = fullRect.height;
  fillRectangle(0, 0, fullRect.width, h, brushes.background.get());
  collectLines();
  Platform::TextFormat& format = *textFormats[Resource::ResourceService::kLog]->get();
  for (size_t k = 0; k < lines.size(); ++k) {
    const Control::ControlText text(format, shortenLambdaName(lines[k].text));
    levelBrush_.setColor(levelColor(lines[k].type->color));
    // Row k is drawn k line heights above the bottom edge, so lines[0] sits at the bottom.
    text.draw(*this, 0, h - static_cast<int>(k) * lineHeight - text.height, &levelBrush_);
  }
}

}  // namespace Component
