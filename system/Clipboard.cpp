/*
 * Routes clipboard calls to the installed backend, allowing each one only on the user-interface
 * thread, and writes and reads the 40-byte bitmap header used for images. open throws an
 * access-denied error when no backend is installed or the caller is off the loop thread. getText
 * turns every failure into false. setText and setImage show the exception and then return false.
 * Header fields go through memcpy in native byte order, so no alignment is assumed.
 */
#include "system/Clipboard.h"

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "system/ErrorReport.h"
#include "system/Exception.h"
#include "system/MessageLoop.h"

namespace System {
namespace {

// Atomic, so a backend installed on one thread is seen whole by readers on any other.
std::atomic<Clipboard::Backend*> installed{nullptr};

constexpr uint32_t kAccessDenied = 5;

// The clipboard can be opened only on the user-interface thread, once the platform has one.
Clipboard::Backend& open() {
  Clipboard::Backend* backend = installed.load();
  if (!backend || !MessageLoop::isLoopThread())
    throw Exception::fromHResult("OpenClipboard", "System::Clipboard::Clipboard",
                                 Exception::hresultFromWin32(kAccessDenied));
  return *backend;
}

void put32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }
void put16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, 2); }
uint32_t get32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}
uint16_t get16(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}

}  // namespace

void Clipboard::install(Backend* backend) { installed.store(backend); }

bool Clipboard::isInstalled() { return installed.load() != nullptr; }

bool Clipboard::getText(std::wstring& out) {
  Backend* backend = installed.load();
  // hasText is asked only when open would succeed, so an empty clipboard returns false with no
  // exception; other cases reach open, which throws.
  if (backend && MessageLoop::isLoopThread() && !backend->hasText()) return false;
  try {
    out = open().text();
    return true;
  } catch (const std::exception&) {
    return false;  // logged by the builder; nothing is shown
  }
}

bool Clipboard::setText(const wchar_t* text) {
  try {
    // A null text is written as an empty string.
    open().setText(text ? text : L"");
    return true;
  } catch (const std::exception& exception) {
    ErrorReport::showException(exception);
    return false;
  }
}

bool Clipboard::setImage(const std::vector<uint8_t>& bitmap) {
  try {
    Backend& backend = open();
    if (!backend.setBitmap(bitmap.data(), bitmap.size()))
      throw Exception::fromHResult("SetClipboardData", "System::Clipboard::setImage",
                                   Exception::hresultFromWin32(87));
    return true;
  } catch (const std::exception& exception) {
    ErrorReport::showException(exception);
    return false;
  }
}

std::vector<uint8_t> Clipboard::makeBitmap(int32_t width, int32_t height, uint32_t format,
                                           const std::function<void(uint8_t* bits, uint32_t rowSize)>& copyToBitmap) {
  // Zero or negative sizes give an empty vector, and copyToBitmap is never called.
  if (width <= 0 || height <= 0) return {};
  uint16_t bitCount = format == kFormatBgra ? 32 : 24;
  // Rows are padded to 4 bytes: width 5 at 24 bits is 15 bytes, rounded to 16.
  uint64_t rowSize = (static_cast<uint64_t>(width) * (bitCount / 8) + 3) & ~uint64_t{3};
  uint64_t imageSize = rowSize * static_cast<uint64_t>(height);
  // The image size must fit in 32 bits together with the header, because the size field and the
  // allocation rest on it.
  if (imageSize > 0xFFFFFFFFu - kHeaderSize) throw std::length_error("bitmap too large");

  // Zero-filled, so the row padding bytes stay zero whatever copyToBitmap writes.
  std::vector<uint8_t> bitmap(kHeaderSize + imageSize, 0);
  uint8_t* header = bitmap.data();
  put32(header + 0, kHeaderSize);
  put32(header + 4, static_cast<uint32_t>(width));
  put32(header + 8, static_cast<uint32_t>(height));
  put16(header + 12, 1);  // planes
  put16(header + 14, bitCount);
  put32(header + 16, 0);  // uncompressed
  put32(header + 20, static_cast<uint32_t>(imageSize));
  copyToBitmap(bitmap.data() + kHeaderSize, static_cast<uint32_t>(rowSize));
  return bitmap;
}

bool Clipboard::readBitmapInfo(const uint8_t* bitmap, size_t size, BitmapInfo& info) {
  if (size < kHeaderSize || get32(bitmap) != kHeaderSize) return false;
  info.width = static_cast<int32_t>(get32(bitmap + 4));
  info.height = static_cast<int32_t>(get32(bitmap + 8));
  info.bitCount = get16(bitmap + 14);
  // Only uncompressed 24- or 32-bit images with positive width and height are accepted.
  if (info.width <= 0 || info.height <= 0 || (info.bitCount != 24 && info.bitCount != 32) || get32(bitmap + 16) != 0)
    return false;
  uint64_t rowSize = (static_cast<uint64_t>(info.width) * (info.bitCount / 8) + 3) & ~uint64_t{3};
  uint64_t imageSize = rowSize * static_cast<uint64_t>(info.height);
  // size is at least kHeaderSize here, so the subtraction cannot wrap.
  if (imageSize > size - kHeaderSize) return false;
  info.rowSize = static_cast<uint32_t>(rowSize);
  info.imageSize = static_cast<uint32_t>(imageSize);
  return true;
}

}  // namespace System
