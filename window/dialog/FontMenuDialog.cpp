/*
 * Fills the dialog's list with one row per font-menu entry of the drawing service's font manager;
 * with no service the list stays empty.
 */
#include "window/dialog/FontMenuDialog.h"

#include "media/draw/Direct2DService.h"
#include "system/Service.h"

namespace Dialog {

void FontMenuDialog::loadItems(ListView& listView) {
  if (Media::Direct2DService* drawing = System::Service<Media::Direct2DService>::get())
    for (Media::FontDefine* entry : drawing->fontManager.getFontMenuList()) addRow(listView, *entry);
}

}  // namespace Dialog
