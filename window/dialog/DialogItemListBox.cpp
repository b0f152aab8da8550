/*
 * Makes a list box from `entries` and keeps the chosen position in `index`. Entries are translated
 * only when they are shown, so selectItem compares against the untranslated names.
 */
#include "window/dialog/DialogItemListBox.h"

#include "system/TranslateService.h"

namespace Dialog {

DialogItemListBox::DialogItemListBox(const wchar_t* label, int32_t index) : DialogItem(label), index(index) {}

void DialogItemListBox::create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
                               Platform::WindowHandle* parent) {
  control = createControl(dialog, Platform::DialogControl::Kind::ListBox, L"", x, y, width, height, parent);
  for (const std::wstring& entry : entries)
    control->addString(Translate::TranslateService::translate(Translate::TranslateService::Kind::Dialog, entry.c_str()));
  // Selects the stored index once all the entries are in place.
  control->setCurrentIndex(index);
}

bool DialogItemListBox::submit() {
  const int selected = control ? control->currentIndex() : -1;
  // With nothing selected, or no control, the previous index is kept, so submit never refuses.
  if (selected >= 0) index = selected;
  return true;
}

void DialogItemListBox::selectItem(const std::wstring& text) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == text) {
      // Takes the first match. Text that is not in the list leaves `index` unchanged.
      index = static_cast<int32_t>(i);
      return;
    }
  }
}

}  // namespace Dialog
