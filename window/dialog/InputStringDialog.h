#pragma once

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// A dialog asking for a text; its opener adds the items.
class InputStringDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
};

}  // namespace Dialog
