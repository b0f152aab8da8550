/*
 * Shows each shortcut entry as a row whose key cell is edited with a key-code editor. Rows hold
 * working copies of the codes, so entries change only after confirmation, and then only those
 * whose code differs.
 */
#include "window/dialog/ShortcutKeyDialog.h"

#include "system/Service.h"
#include "window/dialog/DialogItemKeyCode.h"
#include "window/dialog/DialogItemListView.h"
#include "window/menu/BaseMenu.h"

namespace Dialog {
namespace {

// Code 0 means no key and shows as empty text.
std::wstring nameOf(int32_t code) { return code == 0 ? std::wstring() : Window::Shortcut::getCodeName(code); }

}  // namespace

ShortcutKeyDialog::ShortcutItem::ShortcutItem(Window::Shortcut::Entry& entry)
    : entry(&entry), keyText(nameOf(entry.code)), code(entry.code) {}

std::wstring ShortcutKeyDialog::ShortcutItem::getText(int column) {
  if (column == 0) return entry->name;
  if (column == 1) return keyText;
  return L"";
}

// Only column 1 with a key-code editor exchanges the row's code; other columns leave the row as it
// is.
void ShortcutKeyDialog::ShortcutItem::loadEditor(int column, DialogItem& editor) {
  if (auto* key = dynamic_cast<DialogItemKeyCode*>(&editor); key && column == 1) key->code = code;
}

void ShortcutKeyDialog::ShortcutItem::storeEditor(int column, DialogItem& editor) {
  if (auto* key = dynamic_cast<DialogItemKeyCode*>(&editor); key && column == 1) setCode(key->code);
}

// Keeps the shown key text in step with the code.
void ShortcutKeyDialog::ShortcutItem::setCode(int32_t value) {
  code = value;
  keyText = nameOf(value);
}

bool ShortcutKeyDialog::show() {
  Window::Shortcut* shortcuts = System::Service<Window::Shortcut>::get();
  if (!shortcuts) return false;
  using ListView = DialogItemListView<ShortcutItem>;
  auto* list = addItem(std::make_unique<ListView>(600, false));
  list->addColumn(L"操作", 400);
  list->addColumn(L"ショートカットキー", 200, std::make_unique<DialogItemKeyCode>(L"", 0));
  for (Window::Shortcut::Entry& entry : shortcuts->entries) list->items.push_back(std::make_unique<ShortcutItem>(entry));
  list->contextMenu.insertItem(L"ショートカットキーを標準に戻す", [list] {
    // A null or non-ShortcutItem contextItem makes the item do nothing.
    auto* row = dynamic_cast<ShortcutItem*>(list->contextItem);
    if (!row) return;
    row->setCode(row->entry->defaultCode);
    list->update();
  });
  list->contextMenu.insertSeparator();
  list->contextMenu.insertItem(L"全てのショートカットキーを標準に戻す", [list] {
    for (ShortcutItem* row : list->getItemList()) row->setCode(row->entry->defaultCode);
    list->update();
  });
  // If create returns false, no entry is changed and nothing is saved.
  if (!create(600)) return false;
  // The same key may end up on two commands; that is the user's choice.
  for (ShortcutItem* row : list->getItemList()) {
    Window::Shortcut::Entry& entry = *row->entry;
    // Unchanged rows are skipped so their menu text is not rewritten; a changed entry with a menu
    // item shows its new key name there.
    if (row->code == entry.code) continue;
    entry.code = row->code;
    if (entry.menu) Window::setItemKeyText(entry.menu, entry.commandId, nameOf(entry.code));
  }
  // Saves after every confirmation, even when no row changed.
  shortcuts->save();
  return true;
}

}  // namespace Dialog
