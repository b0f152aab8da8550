/*
 * Builds the input plug-in dialog from the installed plug-in source. The list has one row per
 * plug-in, showing its translated name and an editable extension column, and a context menu that
 * moves rows, restores extensions or opens a plug-in's settings. Rows hold the edits until the
 * dialog is confirmed. Then each plug-in takes its displayed position as its priority and its
 * row's extensions, and the source rebuilds its extension maps once.
 */
#include "window/dialog/InputPluginDialog.h"

#include <algorithm>
#include <cwctype>
#include <regex>

#include "platform/qt/DialogListView.h"
#include "platform/qt/VirtualKey.h"
#include "system/FileName.h"
#include "system/StringHelper.h"
#include "system/TranslateService.h"
#include "window/dialog/DialogItemListView.h"
#include "window/dialog/DialogItemText.h"

namespace Dialog {
namespace {

// Lowercases each character with the C library's wide-character lowercasing.
std::wstring lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

}  // namespace

std::wstring InputPluginDialog::reduce(const std::wstring& text) {
  // Static, so the pattern is built once. Each match is one kept character: "*.bmp, *.png" reduces
  // to "bmp,png".
  static const std::wregex kept(L"[0-9a-zA-Z,_-]");
  std::wstring out;
  for (auto it = std::wsregex_iterator(text.begin(), text.end(), kept); it != std::wsregex_iterator(); ++it)
    out += it->str();
  return out;
}

InputPluginDialog::InputPluginItem::InputPluginItem(InputPluginSource::Plugin& plugin)
    : name(Translate::TranslateService::translate(Translate::TranslateService::Kind::Menu, plugin.getName().c_str())),
      extensions(reduce(System::join(plugin.getExtList(), L','))),
      plugin(&plugin) {}

std::wstring InputPluginDialog::InputPluginItem::getText(int column) {
  if (column == 0) return name;
  if (column == 1) return extensions;
  return L"";
}

void InputPluginDialog::InputPluginItem::loadEditor(int column, DialogItem& editor) {
  if (auto* text = dynamic_cast<DialogItemText*>(&editor); text && column == 1) text->text = extensions;
}

void InputPluginDialog::InputPluginItem::storeEditor(int column, DialogItem& editor) {
  auto* text = dynamic_cast<DialogItemText*>(&editor);
  if (!text || column != 1) return;
  // Stored in lowercase after reduction; an edit that reduces to nothing restores the filter's
  // extensions instead.
  extensions = lower(reduce(text->text));
  if (extensions.empty()) resetExtensions();
}

void InputPluginDialog::InputPluginItem::resetExtensions() {
  const std::wstring filter = plugin->getFilter();
  // The same reduction as in the constructor, applied to the extensions of the file filter instead
  // of the plug-in's list.
  extensions = reduce(System::join(System::FileName::getFilterExtensions(filter), L','));
}

bool InputPluginDialog::show() {
  InputPluginSource* source = InputPluginSource::current();
  if (!source) return false;
  using ListView = DialogItemListView<InputPluginItem>;
  auto* list = addItem(std::make_unique<ListView>(400, true));
  list->addColumn(L"プラグイン(優先順位)", 300);
  auto editor = std::make_unique<DialogItemText>(L"", L"", false);
  // Enter (as it is released) closes the cell editor; the key goes on as usual.
  editor->messageHook = [list](Platform::DialogControl::Event& event) {
    if (event.type == Platform::DialogControl::Event::Type::KeyUp && event.key == Platform::VirtualKey::Return)
      list->endEdit();
    return false;
  };
  list->addColumn(L"拡張子", 400, std::move(editor));
  // The rows start in the order the source lists the plug-ins.
  for (InputPluginSource::Plugin* plugin : source->getPluginList())
    list->items.push_back(std::make_unique<InputPluginItem>(*plugin));

  Window::PopupMenu& menu = list->contextMenu;
  menu.insertItem(L"先頭に移動", [list] {
    // Each move acts on the row under the context menu and does nothing over no row.
    if (list->contextItem) list->moveItem(list->getItemLine(list->contextItem), 0);
  });
  menu.insertItem(L"最後に移動", [list] {
    if (list->contextItem)
      list->moveItem(list->getItemLine(list->contextItem), static_cast<int>(list->items.size()) - 1);
  });
  menu.insertSeparator();
  menu.insertItem(L"拡張子を標準に戻す", [list] {
    auto* row = dynamic_cast<InputPluginItem*>(list->contextItem);
    if (!row) return;
    row->resetExtensions();
    list->update();
  });
  menu.insertSeparator();
  settingsEntry = menu.insertItem(L"プラグインの設定", [list] {
    // The cast fails over no row, so the entry then does nothing; when the list's window exists,
    // it is the owner of the plug-in's dialog.
    auto* row = dynamic_cast<InputPluginItem*>(list->contextItem);
    if (row && row->plugin->hasConfigDialog()) row->plugin->openConfigDialog(list->control ? list->control->handle() : nullptr);
  });
  // Runs before the menu opens; it captures this to reach settingsEntry.
  list->beforeMenu = [this, list] {
    // Over no row the entry keeps its last state.
    auto* row = dynamic_cast<InputPluginItem*>(list->contextItem);
    if (row) list->contextMenu.enableItem(settingsEntry, row->plugin->hasConfigDialog());
  };
  // Cancelled or failed: nothing is written to the plug-ins.
  if (!create(700)) return false;
  // The displayed order, after any drags or moves, sets the priorities 0, 1, 2 and so on.
  const std::vector<InputPluginItem*> shown = list->getItemViewList();
  for (size_t i = 0; i < shown.size(); ++i) {
    shown[i]->plugin->setPriority(static_cast<int32_t>(i));
    shown[i]->plugin->setExtList(shown[i]->extensions);
  }
  // Called once, after every plug-in is updated.
  source->updateExtTypeList();
  return true;
}

}  // namespace Dialog
