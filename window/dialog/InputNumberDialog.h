#pragma once

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// A dialog asking for a decimal number; its opener adds the items.
class InputNumberDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
};

}  // namespace Dialog
