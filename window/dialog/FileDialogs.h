#pragma once

#include <string>

namespace Platform {
struct WindowHandle;
}

namespace Dialog {

class FileDialogTemplate;

// The file dialogs of the program and its file-type lists (pairs of description and patterns, each element
// ended by a NUL, the list by another).
class FileDialogs {
 public:
  static const wchar_t* const kProjectFilter;
  static const wchar_t* const kSvgFilter;
  static const wchar_t* const kPngFilter;
  static const wchar_t* const kAnyFilter;
};

// Opens one file, starting at path (its folder and name, at most 259 characters); true and the chosen path
// when the user chose one. The filter entry that holds the path's extension shows first and gives the default
// extension. A start the dialog refuses (a folder that no longer exists) opens it once more with no name.
bool showOpenFileDialog(std::wstring& path, const wchar_t* filter);
// Saves one file: as above, asking before a file is replaced; the title (looked up in the "Dialog" table, null
// for the toolkit's) and an output plug-in's row, when given.
bool showSaveFileDialog(std::wstring& path, const wchar_t* filter, const wchar_t* title,
                        FileDialogTemplate* fileDialogTemplate);

}  // namespace Dialog
