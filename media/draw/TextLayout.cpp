/*
 * Creates platform text layouts through the global write factory and wraps the calls that read
 * their metrics and set character trimming. Each negative result code becomes a System::Exception
 * that names the failing call. A new layout's box is 65536 pixels square, and setTrimming narrows
 * only its width.
 */
#include "media/draw/TextLayout.h"

#include <algorithm>
#include <cwchar>

#include "media/draw/Direct2DService.h"
#include "platform/qt/TextLayout.h"

namespace Resource {

std::shared_ptr<Platform::TextLayout> TextLayout::create(Platform::TextFormat& format, const wchar_t* text,
                                                         size_t length) {
  // For example, L"abc" with length 0 gives 3. A null text keeps length 0. A nonzero length is
  // taken as given.
  if (length == 0 && text) length = std::wcslen(text);
  std::shared_ptr<Platform::TextLayout> layout;
  if (int32_t hr = Media::Direct2DService::Get().writeFactory->createTextLayout(text, length, format, 65536.0f,
                                                                               65536.0f, &layout);
      hr < 0)
    throw System::Exception::fromHResult("Direct2DService::Get().writeFactory->CreateTextLayout",
                                         "Resource::TextLayout::create", hr);
  return layout;
}

Platform::TextMetrics TextLayout::getMetrics() {
  Platform::TextMetrics metrics;
  // The metrics are returned only when the call succeeds.
  if (int32_t hr = get()->getMetrics(&metrics); hr < 0)
    throw System::Exception::fromHResult("get()->GetMetrics", "Resource::TextLayout::getMetrics", hr);
  return metrics;
}

void TextLayout::setTrimming(int maxWidth, const std::shared_ptr<Platform::TrimmingSign>& sign) {
  if (int32_t hr = get()->setTrimming(Platform::TrimmingGranularity::Character, sign); hr < 0)
    throw System::Exception::fromHResult("get()->SetTrimming", "Resource::TextLayout::setTrimming", hr);
  // For example, a width of -5 becomes 0.0f. If setting the trimming throws, the width is left
  // unchanged.
  if (int32_t hr = get()->setMaxWidth(static_cast<float>(std::max(maxWidth, 0))); hr < 0)
    throw System::Exception::fromHResult("get()->SetMaxWidth", "Resource::TextLayout::setTrimming", hr);
}

}  // namespace Resource
