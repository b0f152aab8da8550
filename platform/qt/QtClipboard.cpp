/*
 * Backs System::Clipboard with Qt's clipboard, registering itself on construction and removing the
 * registration on destruction. Text is converted between std::wstring and QString; setBitmap
 * checks the bitmap with readBitmapInfo, copies its pixel rows into a QImage and hands that image
 * to the clipboard.
 */
#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>

namespace Platform {

QtClipboard::QtClipboard() { System::Clipboard::install(this); }

QtClipboard::~QtClipboard() { System::Clipboard::install(nullptr); }

bool QtClipboard::hasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // No clipboard data counts as no text.
  return data && data->hasText();
}

std::wstring QtClipboard::text() { return QGuiApplication::clipboard()->text().toStdWString(); }

void QtClipboard::setText(const std::wstring& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdWString(text));
}

bool QtClipboard::setBitmap(const uint8_t* bitmap, size_t size) {
  System::Clipboard::BitmapInfo info;
  if (!System::Clipboard::readBitmapInfo(bitmap, size, info)) return false;
  // 32-bit rows are B, G, R, A in memory, which is ARGB32 on a little-endian machine; 24-bit rows are BGR.
  QImage image(info.width, info.height, info.bitCount == 32 ? QImage::Format_ARGB32 : QImage::Format_BGR888);
  // A size Qt cannot allocate gives a null image and the call fails.
  if (image.isNull()) return false;
  const uint8_t* bits = bitmap + System::Clipboard::kHeaderSize;
  // Only pixel bytes are copied; the source rows are rowSize apart, which may include padding.
  size_t rowBytes = static_cast<size_t>(info.width) * (info.bitCount / 8);
  // Source rows are read last first: with height 3, image row 0 takes source row 2.
  for (int32_t y = 0; y < info.height; ++y)
    std::memcpy(image.scanLine(y), bits + static_cast<size_t>(info.height - 1 - y) * info.rowSize, rowBytes);
  QGuiApplication::clipboard()->setImage(image);
  return true;
}

}  // namespace Platform
