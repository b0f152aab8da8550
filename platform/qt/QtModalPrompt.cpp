/*
 * Implements ModalPrompt with Qt: messageBox maps the message's icon and button set onto a
 * QMessageBox, runs it modally and maps the clicked standard button back to an answer, while
 * popupMenu hands the menu to its own exec. It installs itself on construction and, while still
 * current, restores the earlier prompt on destruction.
 */
#include "platform/qt/QtModalPrompt.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/NativeMenu.h"
#include "platform/qt/NativeWindow.h"

namespace Platform {
namespace {

QMessageBox::Icon iconOf(ModalPrompt::Icon icon) {
  switch (icon) {
    case ModalPrompt::Icon::Error: return QMessageBox::Critical;
    case ModalPrompt::Icon::Warning: return QMessageBox::Warning;
    case ModalPrompt::Icon::Information: return QMessageBox::Information;
    case ModalPrompt::Icon::Question: return QMessageBox::Question;
    // An icon not listed shows none.
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

QtModalPrompt::QtModalPrompt() : previous_(current()) { install(this); }

QtModalPrompt::~QtModalPrompt() {
  if (current() == this) install(previous_);
}

int QtModalPrompt::messageBox(const Message& message) {
  // A destroyed or absent owner leaves the box without a parent, which makes it application-modal
  // below.
  QWidget* owner = message.owner && !message.owner->isDestroyed() ? message.owner->qtWidget() : nullptr;
  QMessageBox box(iconOf(message.icon), QString::fromStdWString(message.caption), QString::fromStdWString(message.text),
                  QMessageBox::NoButton, owner);
  // Without an owner the box blocks every window of the program.
  box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  // Plain text, so text that looks like markup is shown as written.
  box.setTextFormat(Qt::PlainText);
  switch (message.buttons) {
    case OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      // Escape, and closing the box, answer with the escape button.
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
    // Any other buttons value shows only Ok.
    default:
      box.setStandardButtons(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
  }
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return AnswerOk;
    case QMessageBox::Yes: return AnswerYes;
    case QMessageBox::No: return AnswerNo;
    case QMessageBox::Cancel: return AnswerCancel;
    default:
      // Closed without a button: the escape answer.
      return message.buttons == Ok ? AnswerOk : message.buttons == YesNo ? AnswerNo : AnswerCancel;
  }
}

int QtModalPrompt::popupMenu(NativeMenu& menu, NativeWindow* owner, int x, int y) {
  return menu.exec(owner, x, y);
}

}  // namespace Platform
