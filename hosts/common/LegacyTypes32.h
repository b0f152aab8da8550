#pragma once

#include <cstdint>

// The shared pieces of the legacy plug-in records: packed i386 layouts, 32-bit pointers and the C calling
// convention (arguments on the stack, the caller cleans up). The host programs and the legacy test plug-ins
// include these; nothing in the editor does.

#if defined(__i386__)
#define KV_LEGACY_CALL __attribute__((cdecl))
#else
#define KV_LEGACY_CALL
#endif

// Window and module handles cross the interface as 32-bit values; in the host they are an owner value from
// the editor and the plug-in library's dlopen handle.
using LEGACY_HWND = void*;
using LEGACY_HINSTANCE = void*;

#pragma pack(push, 1)

// The device-independent bitmap header of a decoded frame's format (40 bytes).
struct LEGACY_BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};

// The wave format of a file's audio (18 bytes).
struct LEGACY_WAVEFORMATEX {
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  uint16_t cbSize;
};

#pragma pack(pop)

static_assert(sizeof(LEGACY_BITMAPINFOHEADER) == 40);
static_assert(sizeof(LEGACY_WAVEFORMATEX) == 18);

constexpr uint32_t legacyFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
constexpr uint32_t kLegacyFourCCYUY2 = legacyFourCC('Y', 'U', 'Y', '2');  // 0x32595559
constexpr uint32_t kLegacyFourCCYC48 = legacyFourCC('Y', 'C', '4', '8');  // 0x38344359
