#pragma once

#include <string>

#include "platform/qt/FileDialog.h"

namespace Dialog {

// The row that an output plug-in adds to the save dialog: a summary text (kSummaryText) and a "Setting" button
// (kSettingButton). The plug-in derives from this class and fills the row when it initialises; the button
// reaches it as onCommand.
class FileDialogTemplate {
 public:
  // The dialog resource the row is built from, kept as the row's name.
  static constexpr int kTemplateName = 146;
  static constexpr int kSummaryText = Platform::FileDialogRow::kSummaryText;
  static constexpr int kSettingButton = Platform::FileDialogRow::kSettingButton;

  FileDialogTemplate();
  virtual ~FileDialogTemplate() = default;
  FileDialogTemplate(const FileDialogTemplate&) = delete;
  FileDialogTemplate& operator=(const FileDialogTemplate&) = delete;

  virtual void initialize() {}
  virtual void onSize() {}
  virtual void onDestroy() {}
  virtual void onCommand(int) {}

  // The row's controls, while the dialog is open.
  void setItemText(int id, const std::wstring& text);
  std::wstring getItemText(int id) const;
  void enableItem(int id, bool enabled);
  // The "Setting" button under the save dialog's accept button, the summary ending gap pixels before it, the
  // row as high as the button plus extraHeight; and an item's rectangle in the row (kOkButton: that button).
  static constexpr int kOkButton = Platform::FileDialogRow::kOkButton;
  void alignWithOkButton(int gap, int extraHeight);
  bool getItemRect(int id, int& x, int& y, int& width, int& height) const;

  int templateName = kTemplateName;
  // While the dialog is open: the row, the save dialog (the owner of dialogs the row opens) and its button.
  Platform::WindowHandle* hookDialog = nullptr;
  Platform::WindowHandle* fileDialog = nullptr;
  Platform::WindowHandle* okButton = nullptr;

  // What the file dialog calls.
  Platform::FileDialogRow::Handler& rowHandler() { return adapter_; }

 private:
  class Adapter final : public Platform::FileDialogRow::Handler {
   public:
    explicit Adapter(FileDialogTemplate& owner) : owner_(owner) {}
    void initialize(Platform::FileDialogRow& row) override;
    void onSize() override { owner_.onSize(); }
    void onDestroy() override;
    void onCommand(int controlId) override { owner_.onCommand(controlId); }

   private:
    FileDialogTemplate& owner_;
  };

  Adapter adapter_;
  Platform::FileDialogRow* row_ = nullptr;
};

}  // namespace Dialog
