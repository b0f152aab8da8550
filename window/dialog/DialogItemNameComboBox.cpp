/*
 * Runs the combo box's own checks first, then nameRule on its text.
 */
#include "window/dialog/DialogItemNameComboBox.h"

namespace Dialog {

bool DialogItemNameComboBox::submit() { return DialogItemComboBox::submit() && nameRule(control, text); }

}  // namespace Dialog
