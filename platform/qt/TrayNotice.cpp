/*
 * Shows one tray icon with a message balloon. The icon is kept in a function-local static; show
 * replaces any earlier icon and remove hides and frees it.
 */
#include "platform/qt/TrayNotice.h"

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>
#include <memory>

#include "platform/qt/DrawQt.h"

namespace Platform {
namespace {

std::unique_ptr<QSystemTrayIcon>& trayIcon() {
  static std::unique_ptr<QSystemTrayIcon> icon;
  return icon;
}

}  // namespace

bool TrayNotice::available() {
  // The tray needs a widget application, not only a core one.
  return qobject_cast<QApplication*>(QCoreApplication::instance()) && QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayNotice::show(int iconResource, const std::wstring& title, const std::wstring& text) {
  remove();
  if (!available()) return false;
  auto icon = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/PNG/%1.png").arg(iconResource)));
  icon->show();
  icon->showMessage(toQString(title), toQString(text), QSystemTrayIcon::Information);
  // Keeping the icon alive keeps it, and its balloon, on screen.
  trayIcon() = std::move(icon);
  return true;
}

void TrayNotice::remove() {
  if (!trayIcon()) return;
  trayIcon()->hide();
  trayIcon().reset();
}

bool TrayNotice::isShown() { return static_cast<bool>(trayIcon()); }

}  // namespace Platform
