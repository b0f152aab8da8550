#pragma once

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// The automatic backup's settings; its opener adds the items.
class BackupDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
};

}  // namespace Dialog
