#include "window/dialog/InputNameLabelDialog.h"

#include "window/dialog/DialogItemNameComboBox.h"
#include "window/dialog/DialogItemNameText.h"

namespace Dialog {

InputNameLabelDialog::InputNameLabelDialog(const wchar_t* title, const wchar_t* nameCaption,
                                           std::vector<std::wstring> labels)
    : DialogTemplate(title), nameCaption_(nameCaption), labels_(std::move(labels)) {}

bool InputNameLabelDialog::show(std::wstring& name, std::wstring& label) {
  items.clear();
  DialogItemNameText* nameItem = addItemNameText(nameCaption_, name);
  auto* labelItem = addItem(std::make_unique<DialogItemNameComboBox>(L"ラベル", label, false));
  labelItem->choices = labels_;
  if (!create(0)) return false;
  name = nameItem->text;
  label = labelItem->text;
  return true;
}

}  // namespace Dialog
