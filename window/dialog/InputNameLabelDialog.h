#pragma once

#include <functional>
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
  // Asks for the name of a file to write: shows the dialog until it is cancelled (false) or confirmed with a
  // name whose file, at pathOf(name), does not exist or may be replaced. For an existing file the question is
  // asked, and a "no" shows the dialog again with the texts entered. True with name, label and path set.
  bool askFile(std::wstring& name, std::wstring& label, const std::function<std::wstring(const std::wstring&)>& pathOf,
               const wchar_t* overwriteQuestion, std::wstring& path);

 private:
  const wchar_t* nameCaption_;
  std::vector<std::wstring> labels_;
};

}  // namespace Dialog
