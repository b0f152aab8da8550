#pragma once

namespace Dialog {

// The dialogs the edit model asks for (scene, frame length, one number, project file), installed into its hooks
// by the window layer at start-up.
class DialogHooks {
 public:
  static void install();
};

}  // namespace Dialog
