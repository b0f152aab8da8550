/*
 * Compares two wide strings in natural order by first folding each into a vector of code points
 * and then walking both vectors together. fold maps full-width forms to ASCII and half-width
 * katakana to full-width, merging a following sound mark. It then turns katakana into hiragana and
 * capitals into lower case, and drops symbols. compareNatural compares the folded vectors code
 * point by code point, except that aligned runs of digits compare by value.
 */
#include "system/CompareNatural.h"

#include <cstdint>
#include <vector>

namespace System {
namespace {

// Half-width katakana U+FF61..U+FF9F as their full-width forms.
const char16_t kHalfwidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

// A following voiced sound mark is merged only into these codes; the merged form is the next code
// point, the c + 1 in fold.
bool takesVoicedMark(uint32_t c) {
  return (c >= 0x30AB && c <= 0x30C2 && (c - 0x30AB) % 2 == 0) || c == 0x30C4 || c == 0x30C6 || c == 0x30C8 ||
         (c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0);
}

bool takesSemiVoicedMark(uint32_t c) { return c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0; }

uint32_t foldCase(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x391 && c <= 0x3A9) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

bool isSymbol(uint32_t c) {
  if (c < 0x80) return !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
  return (c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x206F) ||
         (c >= 0x2190 && c <= 0x22FF) || (c >= 0x2500 && c <= 0x26FF) || (c >= 0x3000 && c <= 0x3003) ||
         (c >= 0x3008 && c <= 0x3011) || (c >= 0x3014 && c <= 0x301F) || c == 0x30FB || c == 0x309B ||
         c == 0x309C;
}

// The text as the comparison sees it: width, kana type and case folded, symbols removed.
std::vector<uint32_t> fold(const std::wstring& text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<uint32_t>(text[i]);
    // Full-width ASCII forms move down by one fixed offset: U+FF21 becomes U+0041 'A', which
    // foldCase then makes 'a'.
    if (c >= 0xFF01 && c <= 0xFF5E) {
      c -= 0xFEE0;
    } else if (c == 0x3000) {
      c = ' ';
    } else if (c >= 0xFF61 && c <= 0xFF9F) {
      // The half-width kana becomes full-width katakana first, so the sound-mark merge and the
      // katakana-to-hiragana step below both see full-width codes.
      c = kHalfwidthKana[c - 0xFF61];
      uint32_t next = i + 1 < text.size() ? static_cast<uint32_t>(text[i + 1]) : 0;
      if (next == 0xFF9E && c == 0x30A6) {
        c = 0x30F4;
        // The merged mark is skipped; a mark that cannot merge is read on its own next turn,
        // becomes a full-width mark and is dropped as a symbol.
        ++i;
      } else if (next == 0xFF9E && takesVoicedMark(c)) {
        c += 1;
        ++i;
      } else if (next == 0xFF9F && takesSemiVoicedMark(c)) {
        c += 2;
        ++i;
      }
    }
    if (c >= 0x30A1 && c <= 0x30F6) c -= 0x60;
    if (c == 0x30FD || c == 0x30FE) c -= 0x60;
    // Symbols are tested after folding, so full-width punctuation and the ideographic space, now '
    // ', are dropped as well.
    if (isSymbol(c)) continue;
    out.push_back(foldCase(c));
  }
  return out;
}

bool isDigit(uint32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

int compareNatural(const std::wstring& a, const std::wstring& b) {
  std::vector<uint32_t> x = fold(a), y = fold(b);
  size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    if (isDigit(x[i]) && isDigit(y[j])) {
      size_t ei = i, ej = j;
      while (ei < x.size() && isDigit(x[ei])) ++ei;
      while (ej < y.size() && isDigit(y[ej])) ++ej;
      size_t si = i, sj = j;
      while (si + 1 < ei && x[si] == '0') ++si;
      while (sj + 1 < ej && y[sj] == '0') ++sj;
      // After the zeros a longer run is the larger number: "10" against "2" gives 1, so "file2"
      // sorts before "file10".
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      for (; si < ei; ++si, ++sj)
        if (x[si] != y[sj]) return x[si] < y[sj] ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    if (x[i] != y[j]) return x[i] < y[j] ? -1 : 1;
    ++i;
    ++j;
  }
  // When one side runs out first the longer folded text sorts after: "ab" against "abc" gives -1.
  if (i < x.size()) return 1;
  if (j < y.size()) return -1;
  return 0;
}

}  // namespace System
