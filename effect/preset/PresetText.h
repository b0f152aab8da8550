#pragma once

#include <string>
#include <vector>

namespace Effect::PresetText {

// The lines of a preset or palette text file (UTF-8): split at LF with the trailing CR and LF removed, empty
// lines and lines beginning with ";" left out. False when the file cannot be opened; a failing read throws.
bool readLines(const std::wstring& path, std::vector<std::string>& lines);

// The text before the first and after the last separator: exactly two parts, or false.
bool splitPair(const std::string& line, char separator, std::string& left, std::string& right);

}  // namespace Effect::PresetText
