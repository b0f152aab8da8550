#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtMessageLoop.h"
#include "support/LogCapture.h"
#include "system/EventService.h"

namespace {

struct QtClipboardTest : ::testing::Test {
  struct Application {
    Application() { Platform::QtApplication::ensure(); }
  } application;  // before the loop
  Platform::QtMessageLoop loop;
  Platform::QtClipboard clipboard;
};

// A 3 x 2 image whose pixel (x, y) has blue x, green y and red 200, handed over bottom-up.
std::vector<uint8_t> testBitmap(uint32_t format) {
  return System::Clipboard::makeBitmap(3, 2, format, [&](uint8_t* bits, uint32_t rowSize) {
    int bytes = format == System::Clipboard::kFormatBgra ? 4 : 3;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        uint8_t* pixel = bits + (1 - y) * rowSize + x * bytes;
        pixel[0] = static_cast<uint8_t>(x);
        pixel[1] = static_cast<uint8_t>(y);
        pixel[2] = 200;
        if (bytes == 4) pixel[3] = 255;
      }
  });
}

}  // namespace

TEST_F(QtClipboardTest, TextGoesInAndComesBack) {
  EXPECT_TRUE(System::Clipboard::setText(L"テキスト text"));
  std::wstring text;
  EXPECT_TRUE(System::Clipboard::getText(text));
  EXPECT_EQ(text, L"テキスト text");
}

TEST_F(QtClipboardTest, ImagesArriveUprightInBothDepths) {
  for (uint32_t format : {88u, 87u}) {
    EXPECT_TRUE(System::Clipboard::setImage(testBitmap(format)));
    QImage image = QGuiApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(image.pixel(x, y), qRgb(200, y, x)) << format << " " << x << "," << y;
  }
  // With an image on the clipboard there is no text, and asking for it is no error.
  kvtest::LogCapture log;
  std::wstring text;
  EXPECT_FALSE(System::Clipboard::getText(text));
  EXPECT_TRUE(log.records().empty());
}

TEST_F(QtClipboardTest, ImageCommandFromARenderThreadCannotDeadlockTheLoop) {
  Event::EventInstance events;
  // The render thread hands over a copy and goes on; the loop thread may be waiting for it meanwhile.
  std::thread render([] { Event::EventService::postClipboardImage(testBitmap(87)); });
  render.join();
  System::MessageLoop::postCall([&] { loop.quit(); });
  loop.run();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(3, 2));
}
