#pragma once

#include "system/Clipboard.h"

namespace Platform {

// The system clipboard through Qt's. Create it on the user-interface thread once the QGuiApplication
// exists; it installs itself for its lifetime. Bitmaps are handed to Qt as images, which offers them in
// the image formats that other programs read.
class QtClipboard final : public System::Clipboard::Backend {
 public:
  QtClipboard();
  ~QtClipboard() override;
  QtClipboard(const QtClipboard&) = delete;
  QtClipboard& operator=(const QtClipboard&) = delete;

  bool hasText() override;
  std::wstring text() override;
  void setText(const std::wstring& text) override;
  bool setBitmap(const uint8_t* bitmap, size_t size) override;
};

}  // namespace Platform
