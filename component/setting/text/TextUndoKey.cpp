/*
 * Looks up the command code bound to a raw key through the Shortcut service. For the undo or redo
 * code, it steps the undo service through this text item's own history.
 */
#include "component/setting/text/TextUndoKey.h"

#include "edit/UndoService.h"
#include "system/Service.h"
#include "window/menu/Shortcut.h"

namespace Component {

bool handleTextUndoKey(Undo::UndoService& undo, const Effect::EffectItemText& item, int key) {
  Window::Shortcut* shortcuts = System::Service<Window::Shortcut>::get();
  // Without a Shortcut service the code is 0, which matches neither command, so the key is left to
  // the edit box.
  const int code = shortcuts ? shortcuts->getDefaultCode(key) : 0;
  if (code == kUndoCommandCode) {
    undo.undoText(item);
    return true;
  }
  if (code == kRedoCommandCode) {
    undo.redoText(item);
    return true;
  }
  return false;
}

}  // namespace Component
