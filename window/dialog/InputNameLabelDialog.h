#pragma once

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// A dialog asking for a name and a menu label; its opener adds the items.
class InputNameLabelDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
};

}  // namespace Dialog
