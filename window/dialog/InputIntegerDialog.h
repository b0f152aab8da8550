#pragma once

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// A dialog asking for a whole number; its opener adds the items.
class InputIntegerDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
};

}  // namespace Dialog
