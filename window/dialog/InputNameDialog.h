#pragma once

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// A dialog asking for a name; its opener adds the items.
class InputNameDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
};

}  // namespace Dialog
