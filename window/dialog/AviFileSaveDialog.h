#pragma once

#include <string>
#include <vector>

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// The AVI writer's format dialog: its video and audio types by name ("RGB24bit" and "PCM16bit" when a given
// name is not in the lists).
class AviFileSaveDialog : public DialogTemplate {
 public:
  static const std::vector<std::wstring>& videoTypes();
  static const std::vector<std::wstring>& audioTypes();

  using DialogTemplate::DialogTemplate;
  // Over the owner (the save dialog); both names in and out.
  bool show(Platform::WindowHandle* owner, std::wstring& videoType, std::wstring& audioType);
};

}  // namespace Dialog
