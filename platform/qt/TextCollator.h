#pragma once

#include <string>

namespace Platform {

// Compares texts as people sort them in lists: digits as numbers ("a2" before "a10"), case, letter width
// (full-width and half-width forms), kana type (hiragana and katakana) and symbols ignored.
class TextCollator {
 public:
  // -1, 0 or 1.
  static int compare(const std::wstring& a, const std::wstring& b);
};

}  // namespace Platform
