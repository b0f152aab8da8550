#pragma once

#include "window/dialog/InputNameLabelDialog.h"

namespace Dialog {

// The name and menu label of a new alias; its opener adds the items.
class AliasDialog : public InputNameLabelDialog {
 public:
  using InputNameLabelDialog::InputNameLabelDialog;
};

}  // namespace Dialog
