#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/Clipboard.h"

namespace kvtest {

// The clipboard of a test while it lives: it keeps the bitmap it is given.
class ClipboardRecorder final : public System::Clipboard::Backend {
 public:
  ClipboardRecorder() { System::Clipboard::install(this); }
  ~ClipboardRecorder() override { System::Clipboard::install(nullptr); }
  bool hasText() override { return false; }
  std::wstring text() override { return {}; }
  void setText(const std::wstring&) override {}
  bool setBitmap(const uint8_t* data, size_t size) override {
    bitmap.assign(data, data + size);
    return true;
  }
  std::vector<uint8_t> bitmap;
};

}  // namespace kvtest
