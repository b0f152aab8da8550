#pragma once

#include <string>
#include <vector>

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// A dialog asking for a required name and an optional menu label, both under the name rule; the label's list
// offers the labels given.
class InputNameLabelDialog : public DialogTemplate {
 public:
  InputNameLabelDialog(const wchar_t* title, const wchar_t* nameCaption, std::vector<std::wstring> labels);

  // Shows the dialog with the texts; on OK both take the entered texts and the answer is true. Cancelled: false,
  // the texts as they were.
  bool show(std::wstring& name, std::wstring& label);

 private:
  const wchar_t* nameCaption_;
  std::vector<std::wstring> labels_;
};

}  // namespace Dialog
