/*
 * Converts between wide text and UTF-8, CP932 and UTF-16. UTF-8 and UTF-16 are coded by hand,
 * replacing ill-formed input. CP932 goes through iconv, using one converter per thread and
 * direction, after an all-ASCII path that copies element by element. When iconv cannot open the
 * code page, it falls back to a mapping that keeps only ASCII. The length forms clear the output
 * first and leave it empty for a null text; the other forms wrap them.
 */
#include "system/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace System {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;
const char* const kAnsiCodePage = "CP932";

// True for an empty text, so empty input takes the copying path.
bool isAscii(const wchar_t* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned>(text[i]) >= 0x80) return false;
  return true;
}

bool isAscii(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

// One converter per thread and direction; iconv descriptors are not safe to share between threads.
class Converter {
 public:
  // iconv_open reports failure as (iconv_t)-1, which ok() tests; only an opened descriptor is
  // closed.
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

void utf8ToWide(const char* text, size_t n, std::wstring& out) {
  out.clear();
  if (!text) return;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    unsigned c = s[i];
    if (c < 0x80) {
      out.push_back(static_cast<wchar_t>(c));
      ++i;
      continue;
    }
    // Well-formed sequences only (no overlongs, surrogates or values above U+10FFFF); an ill-formed one
    // becomes one U+FFFD for its longest valid prefix.
    unsigned need, cp;
    // These bounds apply to the first continuation byte only. E0 needs A0..BF and F0 needs 90..BF,
    // which rejects overlong forms; ED needs 80..9F, which rejects surrogates; F4 needs 80..8F,
    // which rejects values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) { need = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) {
      need = 2; cp = c & 0x0F;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3; cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      // A continuation byte with no lead, or a lead of C0, C1 or F5..FF, gives one U+FFFD and
      // moves on one byte.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool good = true;
    // E2 82 AC gives cp 2, then 0x82, then 0x20AC. On a bad byte j stays on it, so it is read
    // again as a lead: E2 82 41 gives U+FFFD then 'A'.
    for (unsigned k = 0; k < need; ++k, ++j) {
      unsigned char b = j < n ? s[j] : 0;
      unsigned char low = k == 0 ? lo : 0x80, high = k == 0 ? hi : 0xBF;
      if (j >= n || b < low || b > high) {
        good = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    out.push_back(good ? static_cast<wchar_t>(cp) : kReplacement);
    i = j;
  }
}

void utf8ToWide(const char* text, std::wstring& out) { utf8ToWide(text, text ? std::strlen(text) : 0, out); }

void wideToUtf8(const wchar_t* text, size_t length, std::string& out) {
  out.clear();
  if (!text) return;
  out.reserve(length);
  for (const wchar_t* end = text + length; text != end; ++text) {
    auto cp = static_cast<uint32_t>(*text);
    // Surrogates and values above U+10FFFF are replaced before encoding, so the output is always
    // well-formed; U+00E9 gives C3 A9.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
}

void wideToUtf8(const wchar_t* text, std::string& out) { wideToUtf8(text, text ? std::wcslen(text) : 0, out); }

void wideToAnsi(const wchar_t* text, size_t length, std::string& out) {
  out.clear();
  if (!text) return;
  if (isAscii(text, length)) {
    out.assign(text, text + length);
    return;
  }
  // Opened on the first non-ASCII text of each thread.
  thread_local Converter converter(kAnsiCodePage, "WCHAR_T");
  if (!converter.ok()) {
    for (size_t i = 0; i < length; ++i) out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    return;
  }
  // Clears any shift state left by an earlier text on this thread.
  iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  out.reserve(length * 2);
  // Converts one character per call, so a character CP932 lacks becomes '?' on its own and the
  // rest still convert.
  for (size_t i = 0; i < length; ++i) {
    char buffer[16];
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text + i));
    size_t inLeft = sizeof(wchar_t);
    char* dst = buffer;
    size_t outLeft = sizeof(buffer);
    if (iconv(converter.get(), &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
      // Clears the converter's state after a failed character before the next one.
      iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
      out.push_back('?');  // the code page's default character
      continue;
    }
    out.append(buffer, dst);
  }
}

void wideToAnsi(const wchar_t* text, std::string& out) { wideToAnsi(text, text ? std::wcslen(text) : 0, out); }

void ansiToWide(const char* text, size_t length, std::wstring& out) {
  out.clear();
  if (!text) return;
  if (isAscii(text, length)) {
    out.assign(text, text + length);
    return;
  }
  thread_local Converter converter("WCHAR_T", kAnsiCodePage);
  if (!converter.ok()) {
    for (size_t i = 0; i < length; ++i)
      out.push_back(static_cast<unsigned char>(text[i]) < 0x80 ? static_cast<wchar_t>(text[i]) : kReplacement);
    return;
  }
  iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  out.reserve(length);
  char* in = const_cast<char*>(text);
  size_t inLeft = length;
  // Converts up to 256 wide characters per call. E2BIG only means the buffer is full, so the loop
  // appends what was converted and goes on from where iconv stopped.
  while (inLeft > 0) {
    wchar_t buffer[256];
    char* dst = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof(buffer);
    size_t r = iconv(converter.get(), &in, &inLeft, &dst, &outLeft);
    // Appends what was produced even on failure, since iconv advanced in and dst past what it
    // converted.
    out.append(buffer, reinterpret_cast<wchar_t*>(dst));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // An invalid or truncated byte sequence: one replacement, then go on after the byte.
      iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
      out.push_back(kReplacement);
      // A truncated sequence at the end thus gives one U+FFFD per remaining byte until the input
      // runs out.
      ++in;
      --inLeft;
    }
  }
}

void ansiToWide(const char* text, std::wstring& out) { ansiToWide(text, text ? std::strlen(text) : 0, out); }

std::wstring utf8ToWide(const std::string& text) {
  std::wstring out;
  utf8ToWide(text.data(), text.size(), out);
  return out;
}

std::string wideToUtf8(const std::wstring& text) {
  std::string out;
  wideToUtf8(text.data(), text.size(), out);
  return out;
}

std::string wideToAnsi(const std::wstring& text) {
  std::string out;
  wideToAnsi(text.data(), text.size(), out);
  return out;
}

std::wstring ansiToWide(const std::string& text) {
  std::wstring out;
  ansiToWide(text.data(), text.size(), out);
  return out;
}

std::wstring ansiToWide(const char* text) {
  std::wstring out;
  ansiToWide(text, out);
  return out;
}

// Values above U+10FFFF become U+FFFD; surrogates already in the wide text pass through. U+1F600
// gives 0xF600 after the subtraction, so D83D then DE00.
std::u16string wideToUtf16(const std::wstring& text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    auto cp = static_cast<uint32_t>(w);
    if (cp > 0x10FFFF) cp = kReplacement;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::wstring utf16ToWide(const char16_t* text, size_t length) {
  std::wstring out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = text[i];
    // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // U+1F600. Any lone surrogate becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.push_back(kReplacement);
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
  }
  return out;
}

std::wstring utf16ToWide(const std::u16string& text) { return utf16ToWide(text.data(), text.size()); }

}  // namespace System
