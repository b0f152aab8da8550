/*
 * Runs the platform open or save dialog for a path and a NUL-separated filter list; both public
 * functions share one helper. The helper stops playback and preselects the filter entry that
 * matches the path's extension. It makes the main window the dialog's owner when there is one, and
 * retries once with an empty name when the dialog refuses the start name.
 */
#include "window/dialog/FileDialogs.h"

#include "edit/EditHooks.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/FileDialog.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/TranslateService.h"
#include "window/WindowService.h"
#include "window/dialog/FileDialogTemplate.h"

namespace Dialog {
namespace {

// Returns true and writes the path back only when the user chose a file; otherwise the path is
// unchanged.
bool show(std::wstring& path, const wchar_t* filter, const wchar_t* title, FileDialogTemplate* row, bool save) {
  if (const auto& stopPlayback = Edit::EditHooks::get().stopPlayback) stopPlayback();
  // The start is cut to its first 259 characters.
  std::wstring buffer = path.substr(0, 259);
  Platform::FileDialog::Options options;
  options.save = save;
  if (save && title) options.title = Translate::TranslateService::translate(Translate::TranslateService::Kind::Dialog, title);
  options.filter = filter;
  // Filter entries are counted from 1, hence the minus one below; a result of 0 leaves no default
  // extension.
  options.filterIndex = System::FileName::findFilterIndex(filter, buffer);
  if (options.filterIndex > 0) options.defaultExtension = System::FileName::getFilterExtension(filter, options.filterIndex - 1);
  // A catch-all entry's "*" is not a real extension, so it is dropped rather than added to typed
  // names.
  if (options.defaultExtension == L"*") options.defaultExtension.clear();
  options.overwritePrompt = save;
  options.row = row ? &row->rowHandler() : nullptr;
  Platform::WindowHandle* owner = nullptr;
  if (Window::WindowService* service = System::Service<Window::WindowService>::get())
    if (Platform::NativeWindow* main = service->window()) owner = Platform::DialogWindow::handleOf(*main);
  Platform::FileDialog::Result result = Platform::FileDialog::run(options, buffer, owner);
  // Only a refused start with a non-empty name is retried, and only once; an empty buffer would be
  // refused the same way again.
  if (result == Platform::FileDialog::Result::InvalidName && !buffer.empty()) {
    System::Log::info("Dialog::showFileDialog", L"the dialog cannot start at %s; it starts without a name",
                      buffer.c_str());
    buffer.clear();
    result = Platform::FileDialog::run(options, buffer, owner);
  }
  if (result != Platform::FileDialog::Result::Chosen) return false;
  path = buffer;
  return true;
}

}  // namespace

// Each literal ends with an explicit NUL plus the implicit one, which gives the double NUL that
// ends the list.
const wchar_t* const FileDialogs::kProjectFilter = L"ProjectFile (*.kvp2)\0*.kvp2\0AllFile (*.*)\0*.*\0";
const wchar_t* const FileDialogs::kSvgFilter = L"SvgFile (*.svg)\0*.svg\0AllFile (*.*)\0*.*\0";
const wchar_t* const FileDialogs::kPngFilter = L"PngFile (*.png)\0*.png\0AllFile (*.*)\0*.*\0";
const wchar_t* const FileDialogs::kAnyFilter = L"AllFile (*.*)\0*.*\0";

bool showOpenFileDialog(std::wstring& path, const wchar_t* filter) { return show(path, filter, nullptr, nullptr, false); }

bool showSaveFileDialog(std::wstring& path, const wchar_t* filter, const wchar_t* title,
                        FileDialogTemplate* fileDialogTemplate) {
  return show(path, filter, title, fileDialogTemplate, true);
}

}  // namespace Dialog
