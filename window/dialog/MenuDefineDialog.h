#pragma once

#include <string>
#include <vector>

#include "effect/MenuDefineBase.h"
#include "window/dialog/DialogItemListView.h"
#include "window/dialog/DialogItemNameComboBox.h"
#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// The rows of a menu-definition dialog: one menu entry with a copy of its label and its visibility.
class MenuDefineItem : public DialogItemListViewBase::Item {
 public:
  MenuDefineItem(Menu::MenuDefineBase& define, const std::wstring& name);
  std::wstring getText(int column) override;
  void loadEditor(int column, DialogItem& editor) override;
  void storeEditor(int column, DialogItem& editor) override;
  void setChecked(bool on) override { visible = on; }
  bool isChecked() override { return visible; }

  std::wstring name;
  std::wstring label;
  bool visible;
  Menu::MenuDefineBase* define;
};

// Lets the user reorder, relabel (labels obey the name rule) and hide the entries of one menu registry. The
// rows are copies until the dialog is confirmed; then every entry gets its displayed position as "order", its
// row's label and "hide". Cancelling changes nothing.
class MenuDefineDialogBase : public DialogTemplate {
 public:
  using ListView = DialogItemListView<MenuDefineItem>;
  using DialogTemplate::DialogTemplate;

  bool show();

 protected:
  // Appends one row per registry entry, in the registry's current menu order.
  virtual void loadItems(ListView& listView) = 0;

 private:
  void fillContextMenu(ListView& list);
};

// One dialog class per registry entry type.
template <class T>
class MenuDefineDialog : public MenuDefineDialogBase {
 public:
  using MenuDefineDialogBase::MenuDefineDialogBase;

 protected:
  void addRow(ListView& listView, T& entry) {
    listView.items.push_back(std::make_unique<MenuDefineItem>(entry, entry.getDisplayName()));
  }
};

}  // namespace Dialog
