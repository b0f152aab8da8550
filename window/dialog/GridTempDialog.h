#pragma once

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// The preview grid's settings; its opener adds the items.
class GridTempDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
};

}  // namespace Dialog
