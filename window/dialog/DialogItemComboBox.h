#pragma once

#include <functional>
#include <vector>

#include "window/dialog/DialogItem.h"

namespace Dialog {

// A text field with a drop-down list of choices (shown as they are, untranslated); choiceSource, when set,
// extends the list whenever the item is updated.
class DialogItemComboBox : public DialogItem {
 public:
  DialogItemComboBox(const wchar_t* label, const std::wstring& text, bool required);

  void create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
              Platform::WindowHandle* parent) override;
  bool submit() override;
  void update() override;

  std::wstring text;
  bool required;
  std::vector<std::wstring> choices;
  std::function<void(std::vector<std::wstring>& choices)> choiceSource;
};

}  // namespace Dialog
