/*
 * Edits the logger's levels and limits. It reads them into dialog items under the logger's mutex,
 * shows the dialog without the lock, and writes the results back under the lock.
 */
#include "window/dialog/LogSettingDialog.h"

#include <mutex>

#include "system/Logger.h"
#include "system/Service.h"
#include "window/dialog/DialogItemInteger.h"
#include "window/dialog/DialogItemListBox.h"

namespace Dialog {
namespace {

DialogItemListBox* addLevel(DialogTemplate& dialog, const wchar_t* label, int32_t level) {
  DialogItemListBox* item = dialog.addItemListBox(label, level);
  // A level's number is its position in this list: NONE is 0 and ERROR is 4.
  for (const wchar_t* name : {L"NONE", L"VERBOSE", L"INFO", L"WARN", L"ERROR"}) item->addItem(name);
  return item;
}

}  // namespace

bool LogSettingDialog::show() {
  System::Log::Logger* logger = System::Service<System::Log::Logger>::get();
  if (!logger) return false;
  DialogItemListBox *view = nullptr, *file = nullptr, *debugger = nullptr;
  DialogItemInteger *lines = nullptr, *files = nullptr;
  {
    // The lock covers only the reads and is released before the dialog runs.
    std::lock_guard<std::mutex> lock(logger->mutex());
    view = addLevel(*this, L"ログウィンドウの表示対象レベル", logger->viewLogLevel);
    file = addLevel(*this, L"ログファイルの記録対象レベル", logger->fileLogLevel);
    debugger = addLevel(*this, L"OutputDebugStringの出力対象レベル", logger->debuggerLogLevel);
    // The limits allow 1 to 10000 lines and 1 to 100 files.
    lines = addInteger(L"ログウィンドウの最大行数", logger->maxViewLine, 1, 10000);
    files = addInteger(L"ログファイルの最大ファイル数", logger->maxFileNum, 1, 100);
  }
  if (!create(0)) return false;
  // All five values are written under one lock, so code that reads them under the same lock sees
  // them change together.
  std::lock_guard<std::mutex> lock(logger->mutex());
  // A threshold outside the list showed no selection and stays unless the user picked an entry.
  logger->viewLogLevel = view->index;
  logger->fileLogLevel = file->index;
  logger->debuggerLogLevel = debugger->index;
  logger->maxViewLine = lines->value;
  logger->maxFileNum = files->value;
  return true;
}

}  // namespace Dialog
