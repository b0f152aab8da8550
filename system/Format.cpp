/*
 * Implements printf-style formatting by walking the format itself. formatImpl copies literal text
 * and parses each conversion's flags, width, precision and length into a Spec. It then fetches the
 * argument at the width the length names. Numbers go to snprintf through a rebuilt narrow spec
 * under the C locale, while strings and characters are converted and padded here. One template
 * serves both wide and narrow formats; the public functions copy the va_list before walking it,
 * and the buffer variants cut the result to fit.
 */
#include "system/Format.h"

#include <locale.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "system/Text.h"

namespace System {
namespace {

// The length modifiers recognised; 'w' has no entry because it only marks the argument of %s or %c
// as wide.
enum class Length { None, HH, H, L, LL, BigL, Z, J, T, I32, I64, I };

// flags keeps the flag characters in order so the snprintf spec can be rebuilt; -1 in width or
// precision means not given.
struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  Length length = Length::None;
  bool leftAlign = false;
};

template <class C>
void appendAscii(std::basic_string<C>& out, const std::string& text) {
  for (char c : text) out.push_back(static_cast<C>(static_cast<unsigned char>(c)));
}

// Rebuilds a C spec with a fixed length: flags "0", width 5, no precision, length "ll" and 'd'
// give "%05lld". Every integer is widened to long long, so one spec serves all lengths.
std::string numericSpec(const Spec& spec, const std::string& length, char conversion) {
  std::string s = "%" + spec.flags;
  if (spec.width >= 0) s += std::to_string(spec.width);
  if (spec.precision >= 0) s += "." + std::to_string(spec.precision);
  return s + length + conversion;
}

// Numbers are printed in the C locale whatever the process locale is (a toolkit may set it from the
// environment), so "%f" always writes a '.'.
class CLocaleScope {
 public:
  CLocaleScope() {
    // The C locale is created once and kept for the process. uselocale switches only the calling
    // thread and returns the previous locale, which the destructor restores; when newlocale fails,
    // the thread's locale is left as it is.
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    previous_ = c ? uselocale(c) : nullptr;
  }
  ~CLocaleScope() {
    if (previous_) uselocale(previous_);
  }

 private:
  locale_t previous_ = nullptr;
};

template <class... A>
std::string cFormat(const std::string& spec, A... args) {
  CLocaleScope cLocale;
  // A 128-byte stack buffer is tried first. snprintf returns the full length, so a 200-character
  // result is formatted again into a 201-byte string and the terminator is trimmed; a negative
  // return gives an empty text.
  char small[128];
  int n = std::snprintf(small, sizeof(small), spec.c_str(), args...);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof(small)) return std::string(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), spec.c_str(), args...);
  big.resize(static_cast<size_t>(n));
  return big;
}

template <class C>
void pad(std::basic_string<C>& out, const std::basic_string<C>& body, const Spec& spec) {
  // Width counts code units of the output type; a body at least as wide as the field is written
  // whole, never cut.
  size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
  if (body.size() >= width) {
    out += body;
  } else if (spec.leftAlign) {
    out += body;
    out.append(width - body.size(), static_cast<C>(' '));
  } else {
    out.append(width - body.size(), static_cast<C>(' '));
    out += body;
  }
}

// Narrow texts are UTF-8 (the log, exception texts, standard error).
std::wstring toOutput(const char* narrow, std::wstring*) { return utf8ToWide(std::string(narrow)); }
// The unused pointer parameter only picks the overload by the output string type, so callers pass
// a null pointer of that type.
std::wstring toOutput(const wchar_t* wide, std::wstring*) { return wide; }
std::string toOutput(const char* narrow, std::string*) { return narrow; }
std::string toOutput(const wchar_t* wide, std::string*) {
  std::string out;
  wideToUtf8(wide, out);
  return out;
}

template <class C>
void formatImpl(std::basic_string<C>& out, const C* f, va_list& ap) {
  // True when C is wchar_t; this decides whether a plain %s or %c reads a wide or a narrow
  // argument.
  constexpr bool wideFormat = sizeof(C) == sizeof(wchar_t);
  while (*f) {
    if (*f != static_cast<C>('%')) {
      out.push_back(*f++);
      continue;
    }
    const C* start = f++;
    // "%%" writes one percent sign and takes no argument.
    if (*f == static_cast<C>('%')) {
      out.push_back(*f++);
      continue;
    }
    Spec spec;
    for (;; ++f) {
      C c = *f;
      if (c == '-') spec.leftAlign = true;
      if (c == '-' || c == '+' || c == ' ' || c == '#' || c == '0')
        spec.flags.push_back(static_cast<char>(c));
      else
        break;
    }
    // A '*' width is read from the arguments before the value. A negative one means left-aligned,
    // as in C, so -8 becomes width 8 with '-' added to the flags.
    if (*f == '*') {
      spec.width = va_arg(ap, int);
      if (spec.width < 0) {
        spec.width = -spec.width;
        spec.leftAlign = true;
        spec.flags.push_back('-');
      }
      ++f;
    } else {
      while (*f >= '0' && *f <= '9') spec.width = (spec.width < 0 ? 0 : spec.width * 10) + (*f++ - '0');
    }
    if (*f == '.') {
      ++f;
      // A '.' alone gives precision 0. A negative '*' precision acts as none, since both
      // numericSpec and the string cut require it to be zero or more.
      spec.precision = 0;
      if (*f == '*') {
        spec.precision = va_arg(ap, int);
        ++f;
      } else {
        while (*f >= '0' && *f <= '9') spec.precision = spec.precision * 10 + (*f++ - '0');
      }
    }
    bool wideLength = false, narrowLength = false;
    if (*f == 'h' && f[1] == 'h') { spec.length = Length::HH; f += 2; }
    else if (*f == 'h') { spec.length = Length::H; narrowLength = true; ++f; }
    else if (*f == 'l' && f[1] == 'l') { spec.length = Length::LL; f += 2; }
    else if (*f == 'l') { spec.length = Length::L; wideLength = true; ++f; }
    else if (*f == 'w') { wideLength = true; ++f; }
    else if (*f == 'L') { spec.length = Length::BigL; ++f; }
    else if (*f == 'z') { spec.length = Length::Z; ++f; }
    else if (*f == 'j') { spec.length = Length::J; ++f; }
    else if (*f == 't') { spec.length = Length::T; ++f; }
    else if (*f == 'I' && f[1] == '6' && f[2] == '4') { spec.length = Length::I64; f += 3; }
    else if (*f == 'I' && f[1] == '3' && f[2] == '2') { spec.length = Length::I32; f += 3; }
    else if (*f == 'I') { spec.length = Length::I; ++f; }

    C conv = *f;
    // A format that ends inside a conversion is copied as written from its '%'.
    if (!conv) {
      out.append(start, f);
      break;
    }
    ++f;
    switch (conv) {
      case 'd':
      case 'i': {
        long long v;
        switch (spec.length) {
          // Types promoted to int are cut back to the modifier's width, so %hhd of 300 prints 44.
          case Length::HH: v = static_cast<signed char>(va_arg(ap, int)); break;
          case Length::H: v = static_cast<short>(va_arg(ap, int)); break;
          case Length::L: v = va_arg(ap, long); break;
          case Length::LL: case Length::I64: v = va_arg(ap, long long); break;
          case Length::Z: case Length::I: case Length::T: v = va_arg(ap, ptrdiff_t); break;
          case Length::J: v = va_arg(ap, intmax_t); break;
          default: v = va_arg(ap, int); break;
        }
        appendAscii(out, cFormat(numericSpec(spec, "ll", 'd'), v));
        break;
      }
      case 'u': case 'x': case 'X': case 'o': {
        unsigned long long v;
        switch (spec.length) {
          case Length::HH: v = static_cast<unsigned char>(va_arg(ap, unsigned)); break;
          case Length::H: v = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
          case Length::L: v = va_arg(ap, unsigned long); break;
          case Length::LL: case Length::I64: v = va_arg(ap, unsigned long long); break;
          case Length::Z: case Length::I: case Length::T: v = va_arg(ap, size_t); break;
          case Length::J: v = va_arg(ap, uintmax_t); break;
          default: v = va_arg(ap, unsigned); break;
        }
        appendAscii(out, cFormat(numericSpec(spec, "ll", static_cast<char>(conv)), v));
        break;
      }
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
        // L reads a long double; any other length reads a double, because a float argument arrives
        // promoted.
        if (spec.length == Length::BigL)
          appendAscii(out, cFormat(numericSpec(spec, "L", static_cast<char>(conv)), va_arg(ap, long double)));
        else
          appendAscii(out, cFormat(numericSpec(spec, "", static_cast<char>(conv)), va_arg(ap, double)));
        break;
      }
      case 'p': {
        auto v = reinterpret_cast<uintptr_t>(va_arg(ap, void*));
        // Only width and alignment carry over from the spec; flags and precision are dropped. With
        // 8-byte pointers the digits are always 16, zero-filled.
        Spec hex;
        std::string digits = cFormat("%0" + std::to_string(sizeof(void*) * 2) + "llX",
                                     static_cast<unsigned long long>(v));
        std::basic_string<C> body;
        appendAscii(body, digits);
        hex.width = spec.width;
        hex.leftAlign = spec.leftAlign;
        pad(out, body, hex);
        break;
      }
      case 'n':
        (void)va_arg(ap, void*);  // never written through: a format must not store into memory
        break;
      case 's':
      case 'S': {
        // Which kind of string the argument is, by the system's rule (see Format.h).
        bool wideArg = wideLength ? true : narrowLength ? false : ((conv == 's') == wideFormat);
        std::basic_string<C> body;
        if (wideArg) {
          const wchar_t* s = va_arg(ap, const wchar_t*);
          body = toOutput(s ? s : L"(null)", static_cast<std::basic_string<C>*>(nullptr));
        } else {
          const char* s = va_arg(ap, const char*);
          body = toOutput(s ? s : "(null)", static_cast<std::basic_string<C>*>(nullptr));
        }
        // Precision counts code units of the converted output, not characters of the argument.
        if (spec.precision >= 0 && body.size() > static_cast<size_t>(spec.precision))
          body.resize(static_cast<size_t>(spec.precision));
        pad(out, body, spec);
        break;
      }
      case 'c':
      case 'C': {
        bool wideArg = wideLength ? true : narrowLength ? false : ((conv == 'c') == wideFormat);
        // The character arrives as int whatever its kind.
        int value = va_arg(ap, int);
        std::basic_string<C> body;
        if (wideArg) {
          wchar_t w[2] = {static_cast<wchar_t>(value), 0};
          body = toOutput(w, static_cast<std::basic_string<C>*>(nullptr));
        } else {
          char n[2] = {static_cast<char>(value), 0};
          // A narrow zero is pushed as one NUL code unit, because converted as a C string it would
          // produce nothing.
          if (n[0] == 0)
            body.push_back(0);
          else
            body = toOutput(n, static_cast<std::basic_string<C>*>(nullptr));
        }
        pad(out, body, spec);
        break;
      }
      default:
        // An unknown conversion is copied as written and consumes no argument.
        out.append(start, f);
        break;
    }
  }
}

// A cut UTF-8 text ends before the character that would not fit whole.
size_t cutPoint(const std::string& text, size_t n) {
  if (n >= text.size()) return text.size();
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}
// Wide text is cut by position alone.
size_t cutPoint(const std::wstring& text, size_t n) { return n < text.size() ? n : text.size(); }

template <class C>
size_t intoBuffer(C* buffer, size_t size, const std::basic_string<C>& text) {
  // A size of 0 writes nothing, not even a terminator; otherwise at most size - 1 units are copied
  // and a terminator follows.
  if (size == 0) return 0;
  size_t n = cutPoint(text, size - 1);
  std::char_traits<C>::copy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

}  // namespace

std::wstring vformat(const wchar_t* format, va_list args) {
  std::wstring out;
  va_list copy;
  // formatImpl advances the copy, so the caller's args is left where it was.
  va_copy(copy, args);
  // A null format gives an empty result.
  formatImpl(out, format ? format : L"", copy);
  va_end(copy);
  return out;
}

std::string vformat(const char* format, va_list args) {
  std::string out;
  va_list copy;
  va_copy(copy, args);
  formatImpl(out, format ? format : "", copy);
  va_end(copy);
  return out;
}

std::wstring format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring out = vformat(format, args);
  va_end(args);
  // The limit applies only here; vformat returns the whole result.
  if (out.size() > kWideFormatLimit) out.resize(kWideFormatLimit);
  return out;
}

std::string format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = vformat(format, args);
  va_end(args);
  return out;
}

size_t vformatInto(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
  return intoBuffer(buffer, size, vformat(format, args));
}

size_t vformatInto(char* buffer, size_t size, const char* format, va_list args) {
  return intoBuffer(buffer, size, vformat(format, args));
}

size_t formatInto(wchar_t* buffer, size_t size, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  size_t n = vformatInto(buffer, size, format, args);
  va_end(args);
  return n;
}

size_t formatInto(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t n = vformatInto(buffer, size, format, args);
  va_end(args);
  return n;
}

}  // namespace System
