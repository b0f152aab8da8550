/*
 * Lists the translation service's languages and preselects the current one. On OK it stores the
 * chosen language and reloads every text.
 */
#include "window/dialog/LanguageDialog.h"

#include "system/Service.h"
#include "system/TranslateService.h"
#include "window/dialog/DialogItemListBox.h"

namespace Dialog {

bool LanguageDialog::show() {
  Translate::TranslateService* translate = System::Service<Translate::TranslateService>::get();
  if (!translate) return false;
  const std::vector<std::wstring> languages = translate->getLanguageList();
  DialogItemListBox* list = addItemListBox(L"言語", 0);
  for (const std::wstring& name : languages) list->addItem(name);
  list->selectItem(translate->language);
  okMode = 1;
  if (!create(0)) return false;
  const int index = list->index;
  // Index 0 (the first entry) or an index outside the list stores an empty language; index 2
  // stores the third listed name.
  translate->language =
      index <= 0 || index >= static_cast<int>(languages.size()) ? std::wstring() : languages[static_cast<size_t>(index)];
  translate->reload();
  return true;
}

}  // namespace Dialog
