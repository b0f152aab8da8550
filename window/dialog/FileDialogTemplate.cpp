/*
 * Connects a plug-in's row to the platform file dialog. The adapter, called by the dialog, records
 * the row and its window handles on the owner before calling the owner's initialize, and clears
 * them after the owner's onDestroy. Between those two calls the item helpers forward to the row;
 * outside them they do nothing and return empty text or false.
 */
#include "window/dialog/FileDialogTemplate.h"

namespace Dialog {

FileDialogTemplate::FileDialogTemplate() : adapter_(*this) {}

void FileDialogTemplate::Adapter::initialize(Platform::FileDialogRow& row) {
  owner_.row_ = &row;
  owner_.hookDialog = row.handle();
  owner_.fileDialog = row.fileDialog();
  owner_.okButton = row.okButton();
  owner_.initialize();
}

void FileDialogTemplate::Adapter::onDestroy() {
  owner_.onDestroy();
  // Cleared only after the owner's onDestroy, so that handler can still use the row and the
  // handles.
  owner_.row_ = nullptr;
  owner_.hookDialog = owner_.fileDialog = owner_.okButton = nullptr;
}

void FileDialogTemplate::setItemText(int id, const std::wstring& text) {
  if (row_) row_->setItemText(id, text);
}

std::wstring FileDialogTemplate::getItemText(int id) const { return row_ ? row_->itemText(id) : std::wstring(); }

void FileDialogTemplate::enableItem(int id, bool enabled) {
  if (row_) row_->enableItem(id, enabled);
}

void FileDialogTemplate::alignWithOkButton(int gap, int extraHeight) {
  if (row_) row_->alignWithOkButton(gap, extraHeight);
}

bool FileDialogTemplate::getItemRect(int id, int& x, int& y, int& width, int& height) const {
  return row_ && row_->itemRect(id, x, y, width, height);
}

}  // namespace Dialog
