#pragma once

#include <string>

namespace System {

// Natural order for names shown in lists: case, symbols and punctuation, kana type (hiragana and katakana) and
// character width (full-width and half-width forms) are ignored, and runs of digits compare as numbers, so
// "file2" sorts before "file10" and "ＡＢＣ" equals "abc". Returns -1, 0 or 1.
int compareNatural(const std::wstring& a, const std::wstring& b);

}  // namespace System
