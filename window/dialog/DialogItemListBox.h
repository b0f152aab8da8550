#pragma once

#include <vector>

#include "window/dialog/DialogItem.h"

namespace Dialog {

// A drop-down list of entries (looked up in the "Dialog" table when shown); `index` is the chosen entry.
// Confirming without a selection keeps `index` as it was.
class DialogItemListBox : public DialogItem {
 public:
  DialogItemListBox(const wchar_t* label, int32_t index);

  void create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
              Platform::WindowHandle* parent) override;
  bool submit() override;

  void addItem(const std::wstring& text) { entries.push_back(text); }
  // The first entry equal to the text (exact); unchanged when none is.
  void selectItem(const std::wstring& text);

  int32_t index;
  std::vector<std::wstring> entries;
};

}  // namespace Dialog
