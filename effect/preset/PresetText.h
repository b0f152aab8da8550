#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Effect::PresetText {

// The largest preset or palette file read: far beyond any real one, small enough that a wrong file named like one
// cannot fill memory.
inline constexpr int64_t kMaxFileSize = 4 * 1024 * 1024;

// The lines of a preset or palette text file (UTF-8): split at LF with the trailing CR and LF removed, empty
// lines and lines beginning with ";" left out. False when the file cannot be opened; a failing read, or a file
// over kMaxFileSize, throws.
bool readLines(const std::wstring& path, std::vector<std::string>& lines);

// A number of a preset: a finite decimal number as the C locale writes it, blanks around it allowed. Anything
// else (other text after it, "nan", "inf", out of range) throws std::invalid_argument naming the text.
double readNumber(const std::string& text);

// The text before the first and after the last separator: exactly two parts, or false.
bool splitPair(const std::string& line, char separator, std::string& left, std::string& right);

}  // namespace Effect::PresetText
