#pragma once

namespace Dialog {

// The dialogs the edit model asks for (scene, frame length, one text, one number, project file) and the
// translation service's information box, installed into their hooks by the window layer at start-up.
class DialogHooks {
 public:
  static void install();
};

}  // namespace Dialog
