#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace System {

// Texts in and out of the clipboard and an image out, on the user-interface thread. Images travel as a
// device-independent bitmap: a 40-byte information header followed by the rows, bottom-up, each padded to
// a multiple of 4 bytes.
class Clipboard {
 public:
  // The platform's clipboard (platform/qt/QtClipboard), installed once the user interface exists.
  class Backend {
   public:
    virtual ~Backend() = default;
    virtual bool hasText() = 0;
    virtual std::wstring text() = 0;
    virtual void setText(const std::wstring& text) = 0;
    // Takes a bitmap as makeBitmap builds it; false when it cannot be read.
    virtual bool setBitmap(const uint8_t* bitmap, size_t size) = 0;
  };
  static void install(Backend* backend);
  static bool isInstalled();

  // False when no text is on the clipboard (silently) or it cannot be read (logged).
  static bool getText(std::wstring& out);
  // On failure the exception box shows why and false is returned.
  static bool setText(const wchar_t* text);
  static bool setImage(const std::vector<uint8_t>& bitmap);

  static constexpr size_t kHeaderSize = 40;
  static constexpr uint32_t kFormatBgra = 87;  // 32 bits per pixel; every other format is written at 24

  // Builds the bitmap of an image: copyToBitmap fills the rows bottom-up into bits, rowSize bytes apart.
  static std::vector<uint8_t> makeBitmap(int32_t width, int32_t height, uint32_t format,
                                         const std::function<void(uint8_t* bits, uint32_t rowSize)>& copyToBitmap);
  // The header fields a reader needs.
  struct BitmapInfo {
    int32_t width;
    int32_t height;  // positive: bottom-up rows
    uint16_t bitCount;
    uint32_t imageSize;
    uint32_t rowSize;
  };
  static bool readBitmapInfo(const uint8_t* bitmap, size_t size, BitmapInfo& info);
};

}  // namespace System
