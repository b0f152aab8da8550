#include "effect/preset/PresetText.h"

#include "system/File.h"

namespace Effect::PresetText {

bool readLines(const std::wstring& path, std::vector<std::string>& lines) {
  lines.clear();
  System::File file;
  if (!file.tryOpen(path, System::File::kRead)) return false;
  const std::string text = file.readToEnd();
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty() && line.front() != ';') lines.push_back(std::move(line));
    begin = end + 1;
  }
  return true;
}

bool splitPair(const std::string& line, char separator, std::string& left, std::string& right) {
  const size_t first = line.find(separator);
  if (first == std::string::npos || line.find(separator, first + 1) != std::string::npos) return false;
  left = line.substr(0, first);
  right = line.substr(first + 1);
  return true;
}

}  // namespace Effect::PresetText
