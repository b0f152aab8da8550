/*
 * Checks the 40-byte bitmap header that makeBitmap builds for several image formats, and the pixel
 * callback it runs. It then checks that getText and setText fail and log errors where no clipboard
 * can be opened.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/LogCapture.h"
#include "system/Clipboard.h"

namespace {

// memcpy reads a possibly unaligned field in host byte order.
uint32_t field32(const std::vector<uint8_t>& bitmap, size_t offset) {
  uint32_t value;
  std::memcpy(&value, bitmap.data() + offset, 4);
  return value;
}

uint16_t field16(const std::vector<uint8_t>& bitmap, size_t offset) {
  uint16_t value;
  std::memcpy(&value, bitmap.data() + offset, 2);
  return value;
}

}  // namespace

TEST(Clipboard, BitmapHeaderFollowsTheImageFormat) {
  struct Case {
    uint32_t format;
    uint16_t bitCount;
    uint32_t rowSize;
    uint32_t imageSize;
  };
  // Three pixels of 3 bytes make 9, which is padded to a 12-byte row, and three pixels of 4 bytes
  // make 12. Two rows then give an imageSize of 24.
  for (const Case& c : {Case{88, 24, 12, 24}, Case{87, 32, 12, 24}, Case{107, 24, 12, 24}}) {
    uint32_t seenRowSize = 0;
    auto bitmap = System::Clipboard::makeBitmap(3, 2, c.format, [&](uint8_t* bits, uint32_t rowSize) {
      seenRowSize = rowSize;
      bits[0] = 0xAB;
    });
    ASSERT_EQ(bitmap.size(), 40u + c.imageSize);
    EXPECT_EQ(field32(bitmap, 0), 40u);
    EXPECT_EQ(field32(bitmap, 4), 3u);
    EXPECT_EQ(field32(bitmap, 8), 2u);  // positive: bottom-up rows
    EXPECT_EQ(field16(bitmap, 12), 1u);
    EXPECT_EQ(field16(bitmap, 14), c.bitCount);
    EXPECT_EQ(field32(bitmap, 16), 0u);
    EXPECT_EQ(field32(bitmap, 20), c.imageSize);
    EXPECT_EQ(seenRowSize, c.rowSize);
    // The first byte the callback writes lands right after the header.
    EXPECT_EQ(bitmap[40], 0xAB);
  }
  // A width of zero yields no bitmap at all.
  EXPECT_TRUE(System::Clipboard::makeBitmap(0, 2, 87, [](uint8_t*, uint32_t) {}).empty());
}

TEST(Clipboard, WithoutAUserInterfaceNothingIsWrittenAndFailuresAreReported) {
  kvtest::LogCapture log;
  std::wstring text = L"kept";
  EXPECT_FALSE(System::Clipboard::getText(text));
  // A failed read leaves the caller's text untouched.
  EXPECT_EQ(text, L"kept");
  EXPECT_FALSE(System::Clipboard::setText(L"x"));
  EXPECT_TRUE(log.contains("ERROR", "Exception",
                           "OpenClipboard() failed in System::Clipboard::Clipboard() [Access is denied.] "
                           "(HRESULT: 0x80070005)"));
  EXPECT_TRUE(log.contains("ERROR", "Dialog::showException",
                           "show exception dialog.\nOpenClipboard() failed.\n\n[Note]\nHRESULT: 0x80070005\n"
                           "Access is denied.\n\n[Place]\nSystem::Clipboard::Clipboard()"));
}
