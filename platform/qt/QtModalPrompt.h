#pragma once

#include "platform/qt/ModalPrompt.h"

namespace Platform {

// The product's prompts: the toolkit's message boxes and popup menus. Create it on the user-interface thread once
// the QApplication exists; it installs itself for its lifetime (the prompt installed before comes back after).
class QtModalPrompt final : public ModalPrompt {
 public:
  QtModalPrompt();
  ~QtModalPrompt() override;
  QtModalPrompt(const QtModalPrompt&) = delete;
  QtModalPrompt& operator=(const QtModalPrompt&) = delete;

  int messageBox(const Message& message) override;
  int popupMenu(NativeMenu& menu, NativeWindow* owner, int x, int y) override;

 private:
  ModalPrompt* previous_;
};

}  // namespace Platform
