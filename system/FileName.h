#pragma once

#include <string>
#include <vector>

#include "system/File.h"

namespace System {

// Path variables and path texts. Paths use '/' as the separator; a path may begin with a variable such as
// "%AppData%" that stands for a fixed folder:
//   %AppInstall%  the folder of the running program
//   %AppData%     the per-user data root (File::getSystemDirectory)
//   %Plugin% %Script% %Default% %Alias% %Figure% %Transition% %Language% %Backup% %Log%
//                 the folders of those names under %AppData%, created (mode 0700) when the table is built
namespace FileName {

// Builds the variable table. Runs once, on the first expansion of a path that starts with '%'; if it fails part
// way the entries added so far stay and it is not run again.
void initializeVariableList();
// Forgets the table so that the next expansion builds it again (for tests that change KORVANE2_APPDATA).
void resetVariableListForTest();

// Expands a variable at the very start of path, replacing every occurrence of that variable; an unknown variable
// or one elsewhere in the path is left unchanged.
void expandVariable(std::wstring& path);
std::wstring getExpandedPath(const std::wstring& path);

// The text before the last '/' (empty when there is none).
std::wstring getDirectory(const std::wstring& path);
// The file name without folder and without its last extension.
std::wstring getTitle(const std::wstring& path);
// The text after the last '.' of the file name, ASCII letters lower-cased; empty when there is none.
std::wstring getExtension(const std::wstring& path);
// folder + "stem_YYYY-MM-DD_hh-mm-ss-mmm" + "." + extension (local time), expanded.
std::wstring makeTimeStampName(const std::wstring& folder, const std::wstring& stem, const std::wstring& extension);

// Turns the backslashes of a path read from a stored file into '/'.
std::wstring normalizeSeparators(std::wstring path);

// File-dialog filters: a list of pairs "description\0patterns\0" ended by an empty description, the patterns
// separated by ';'. Patterns starting with "*." carry an extension (ASCII lower-cased).
std::vector<std::wstring> getFilterExtensions(const wchar_t* filter);
// The same for a filter held as text (a plug-in's, outside input): read within its length, so a filter whose
// final terminators are missing ends at the text's end.
std::vector<std::wstring> getFilterExtensions(const std::wstring& filter);
// The 1-based number of the first pair holding the path's extension; 0 when none does.
int findFilterIndex(const wchar_t* filter, const std::wstring& path);
// The first extension of the pair with the 0-based index ("*" for "*.*"); empty when there is none.
std::wstring getFilterExtension(const wchar_t* filter, int index);

// File::findFiles with the pattern's folder: entries carry full paths.
std::vector<File::FileInfo> findFiles(const std::wstring& pattern);

}  // namespace FileName
}  // namespace System
