#include "edit/history/ProjectHistory.h"

#include <algorithm>
#include <exception>

#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Edit {

std::wstring ProjectHistory::getFilePath() { return System::FileName::getExpandedPath(L"%AppData%/history.ini"); }

void ProjectHistory::load() {
  files.clear();
  try {
    System::IniFile store;
    store.loadFile(getFilePath());
    const System::IniFile::KeyMap& keys = store.getSection("project").keys();
    for (int key = 1; key <= kDefaultMaximum; ++key) {
      const System::IniFile::VALUE* value = keys.find(std::to_string(key));
      if (value == nullptr) continue;
      const std::wstring path = System::utf8ToWide(value->text);
      // An entry without a file name, or one listed again under a later key, would only repeat or blank a menu
      // line: the newest place of each path counts.
      const size_t slash = path.rfind(L'/');
      if (path.empty() || (slash != std::wstring::npos && slash + 1 == path.size())) continue;
      if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
    }
  } catch (const std::exception&) {
    // what was read so far stays
  }
}

void ProjectHistory::save() {
  try {
    const std::wstring path = getFilePath();
    System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path.c_str());
    std::string text = "[project]\r\n";
    for (size_t i = 0; i < files.size(); ++i) {
      text += System::IniFile::Save::line(std::to_string(i + 1), System::wideToUtf8(files[i]));
    }
    System::File::replaceContents(path, text.data(), text.size());
  } catch (const std::exception&) {
    // the previous file stays whole; the list is written again at the next exit
  }
}

}  // namespace Edit
