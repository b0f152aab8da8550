#pragma once

#include <memory>
#include <string>

namespace Platform {

// The font of the toolkit's own controls (edit boxes, lists, dialogs): a family at a character height in pixels.
class ControlFont {
 public:
  struct Data;
  // A height of 0 or less keeps the toolkit's default size.
  ControlFont(const std::wstring& family, int pixelHeight);
  ~ControlFont();
  ControlFont(const ControlFont&) = delete;
  ControlFont& operator=(const ControlFont&) = delete;

  std::wstring family() const;
  // The character height in pixels; 0 for the default size.
  int pixelHeight() const;
  Data& data() const { return *data_; }

 private:
  std::unique_ptr<Data> data_;
};

}  // namespace Platform
