/*
 * Reads the text of preset and palette files: a file's meaningful lines, one strict decimal
 * number, and a line split at a single separator.
 */
#include "effect/preset/PresetText.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "system/File.h"

namespace Effect::PresetText {

bool readLines(const std::wstring& path, std::vector<std::string>& lines) {
  lines.clear();
  System::File file;
  if (!file.tryOpen(path, System::File::kRead)) return false;
  // The size is checked before anything is read, so an oversized file is never loaded into memory.
  if (file.getSize() > kMaxFileSize) throw std::invalid_argument("file too large.");
  const std::string text = file.readToEnd();
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty() && line.front() != ';') lines.push_back(std::move(line));
    // Past the last line, end equals the text size, so begin goes beyond it and the loop ends.
    begin = end + 1;
  }
  return true;
}

double readNumber(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  // An all-blank text gives begin equal to end, which the check below rejects.
  const char* begin = first == std::string::npos ? text.data() + text.size() : text.data() + first;
  const char* end = first == std::string::npos ? begin : text.data() + last + 1;
  // from_chars takes no leading '+', so one is skipped: " +2.5 " reads as 2.5.
  if (begin != end && *begin == '+') ++begin;
  double value = 0.0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // stop != end rejects trailing text such as "1.5x".
  if (begin == end || error != std::errc() || stop != end || !std::isfinite(value)) {
    throw std::invalid_argument("invalid number. [" + text + "]");
  }
  return value;
}

bool splitPair(const std::string& line, char separator, std::string& left, std::string& right) {
  const size_t first = line.find(separator);
  // With '=', "a=b" splits into "a" and "b", while "a=b=c" and "ab" answer false.
  if (first == std::string::npos || line.find(separator, first + 1) != std::string::npos) return false;
  left = line.substr(0, first);
  right = line.substr(first + 1);
  return true;
}

}  // namespace Effect::PresetText
