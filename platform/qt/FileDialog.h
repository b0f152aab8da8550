#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/DialogControl.h"

namespace Platform {

// The row a save dialog may carry below its own controls: a summary text (1003, right-aligned, cut with an
// ellipsis) and a "Setting" button (1002). Its handler (an output plug-in) fills it and hears of it.
class FileDialogRow {
 public:
  static constexpr int kSummaryText = 1003;
  static constexpr int kSettingButton = 1002;

  class Handler {
   public:
    virtual ~Handler() = default;
    // The row exists (the dialog is about to show).
    virtual void initialize(FileDialogRow& row) = 0;
    virtual void onSize() = 0;
    virtual void onDestroy() = 0;
    virtual void onCommand(int controlId) = 0;
  };

  void setItemText(int id, const std::wstring& text);
  std::wstring itemText(int id) const;
  void enableItem(int id, bool enabled);
  // Places the "Setting" button under the dialog's accept button (its left edge and size) and lets the summary
  // end gap pixels before it; the row becomes as high as the button plus extraHeight.
  void alignWithOkButton(int gap, int extraHeight);
  // An item's rectangle in the row's coordinates (kOkButton: the dialog's accept button); false when absent.
  static constexpr int kOkButton = 1;
  bool itemRect(int id, int& x, int& y, int& width, int& height) const;
  // The row, the dialog it lies in (an owner for dialogs the row opens) and the dialog's accept button.
  WindowHandle* handle() const;
  WindowHandle* fileDialog() const;
  WindowHandle* okButton() const;

  struct Data;
  Data& data() const { return *data_; }
  explicit FileDialogRow(std::unique_ptr<Data> data);
  ~FileDialogRow();

 private:
  std::unique_ptr<Data> data_;
};

// The toolkit's file dialog (not the desktop's own), modal to its owner: opening or saving one file.
class FileDialog {
 public:
  struct Options {
    bool save = false;
    // Empty: the toolkit's own title.
    std::wstring title;
    // Pairs of description and patterns ("*.ext;*.ext2"), each element ended by a NUL, the list by another.
    const wchar_t* filter = nullptr;
    // 1-based entry of the filter shown first; 0: the first.
    int filterIndex = 0;
    // Added to a typed name without one; empty: none.
    std::wstring defaultExtension;
    // Saving: ask before a file is replaced.
    bool overwritePrompt = false;
    FileDialogRow::Handler* row = nullptr;
  };
  enum class Result { Chosen, Cancelled, InvalidName };

  // Shows the dialog starting at path (its folder and name); on Chosen the path is the chosen file. A start the
  // dialog cannot take (a folder that does not exist, a name it cannot hold) is InvalidName and shows nothing.
  static Result run(const Options& options, std::wstring& path, WindowHandle* owner);

  // The dialogs open now, innermost last; what a test drives.
  static const std::vector<FileDialog*>& openDialogs();
  void selectFile(const std::wstring& path);
  std::wstring directory() const;
  std::wstring selectedFilter() const;
  // The texts of its shown labels and buttons, mnemonic marks removed.
  std::vector<std::wstring> texts() const;
  void accept();
  void reject();
  FileDialogRow* row() const { return row_.get(); }
  WindowHandle* handle() const;

  // Runs a call of the row's handler: an exception ends the dialog and is rethrown by run.
  template <class Call>
  void guardRow(Call&& call) {
    if (!rowHandler_) return;
    try {
      call(*rowHandler_);
    } catch (...) {
      if (!error_) error_ = std::current_exception();
      reject();
    }
  }

  struct Data;

 private:
  FileDialog();
  ~FileDialog();
  std::unique_ptr<Data> data_;
  std::unique_ptr<FileDialogRow> row_;
  FileDialogRow::Handler* rowHandler_ = nullptr;
  std::exception_ptr error_;
};

}  // namespace Platform
