#pragma once

namespace Effect {
class EffectItemText;
}
namespace Undo {
class UndoService;
}

namespace Component {

// Default key codes of the edit menu's undo and redo commands (Ctrl+Z, Ctrl+Shift+Z).
inline constexpr int kUndoCommandCode = 0x405A;
inline constexpr int kRedoCommandCode = 0x605A;

// The undo and redo keys of a text item's edit box: the key (with the modifiers held now) that the user bound to
// the undo or redo command steps back or forth through this item's own edits only. True when the key is one of
// the two, whether or not a step was taken; other keys are the edit box's.
bool handleTextUndoKey(Undo::UndoService& undo, const Effect::EffectItemText& item, int key);

}  // namespace Component
