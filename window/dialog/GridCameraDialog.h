#pragma once

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// The camera grid's settings; its opener adds the items.
class GridCameraDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
};

}  // namespace Dialog
