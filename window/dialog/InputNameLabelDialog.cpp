/*
 * Asks for a name and a label in a dialog rebuilt on each show. askFile repeats that dialog until
 * it gets a valid name whose file is either new or confirmed for replacement.
 */
#include "window/dialog/InputNameLabelDialog.h"

#include "system/File.h"
#include "window/MessageBoxes.h"
#include "window/dialog/DialogItemNameComboBox.h"
#include "window/dialog/DialogItemNameText.h"

namespace Dialog {

InputNameLabelDialog::InputNameLabelDialog(const wchar_t* title, const wchar_t* nameCaption,
                                           std::vector<std::wstring> labels)
    : DialogTemplate(title), nameCaption_(nameCaption), labels_(std::move(labels)) {}

bool InputNameLabelDialog::show(std::wstring& name, std::wstring& label) {
  // The items are cleared first, so every show, including each one askFile repeats, starts with
  // exactly one name field and one label box holding the current texts.
  items.clear();
  DialogItemNameText* nameItem = addItemNameText(nameCaption_, name);
  auto* labelItem = addItem(std::make_unique<DialogItemNameComboBox>(L"ラベル", label, false));
  labelItem->choices = labels_;
  if (!create(0)) return false;
  name = nameItem->text;
  label = labelItem->text;
  return true;
}

bool InputNameLabelDialog::askFile(std::wstring& name, std::wstring& label,
                                   const std::function<std::wstring(const std::wstring&)>& pathOf,
                                   const wchar_t* overwriteQuestion, std::wstring& path) {
  for (;;) {
    if (!show(name, label)) return false;
    // The items refused these already; the name becomes a file name, so it is checked here too.
    if (name.empty() || !DialogItem::isNameText(name) || !DialogItem::isNameText(label)) {
      showErrorText(L"使用できない文字が含まれています");
      continue;
    }
    // pathOf turns the name into the file's path. A refused overwrite loops back and shows the
    // dialog again with the entered texts.
    path = pathOf(name);
    if (!System::File::exists(path) || showConfirm(overwriteQuestion)) return true;
  }
}

}  // namespace Dialog
