#pragma once

#include "window/dialog/DialogItemComboBox.h"

namespace Dialog {

// A combo box whose text obeys the name rule.
class DialogItemNameComboBox : public DialogItemComboBox {
 public:
  using DialogItemComboBox::DialogItemComboBox;
  bool submit() override;
};

}  // namespace Dialog
