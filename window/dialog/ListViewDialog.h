#pragma once

#include <string>
#include <vector>

#include "window/dialog/DialogItemListViewBase.h"
#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// A read-only table (the plug-in and script information views): columns, rows of cell texts and a size that is
// both the dialog's minimum width and the list's height.
class ListViewDialog : public DialogTemplate {
 public:
  class ListViewItem : public DialogItemListViewBase::Item {
   public:
    explicit ListViewItem(std::vector<std::wstring> texts) : texts(std::move(texts)) {}
    std::wstring getText(int column) override;
    void loadEditor(int, DialogItem&) override {}
    void storeEditor(int, DialogItem&) override {}
    std::vector<std::wstring> texts;
  };
  struct ColumnSpec {
    std::wstring title;
    int32_t width;
  };

  using DialogTemplate::DialogTemplate;

  bool show();

  std::vector<ColumnSpec> columns;
  std::vector<std::vector<std::wstring>> rows;
  int32_t size = 400;
};

}  // namespace Dialog
