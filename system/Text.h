#pragma once

#include <functional>
#include <string>
#include <vector>

namespace System {

// Texts are wide in memory (std::wstring, one code point per wchar_t) and UTF-8 everywhere outside: files, the
// log, exception texts and standard error. The ANSI code page (CP932) serves only the stored formats defined in
// it (the legacy exchange format, legacy script files, legacy plug-ins' texts). None of these conversions fail:
// invalid input becomes U+FFFD (or '?' in the ANSI code page) and an empty input gives an empty output. The
// pointer forms read up to the terminating NUL; the std::string forms and the length forms convert every
// element, NULs included.
void utf8ToWide(const char* text, std::wstring& out);
void wideToUtf8(const wchar_t* text, std::string& out);
void wideToAnsi(const wchar_t* text, std::string& out);
void ansiToWide(const char* text, std::wstring& out);
void utf8ToWide(const char* text, size_t length, std::wstring& out);
void wideToUtf8(const wchar_t* text, size_t length, std::string& out);
void wideToAnsi(const wchar_t* text, size_t length, std::string& out);
void ansiToWide(const char* text, size_t length, std::wstring& out);

std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);
std::string wideToAnsi(const std::wstring& text);
std::wstring ansiToWide(const std::string& text);
std::wstring ansiToWide(const char* text);

// The 16-bit form used where a binary interface is UTF-16 (plug-in tables, pipe messages).
std::u16string wideToUtf16(const std::wstring& text);
std::wstring utf16ToWide(const char16_t* text, size_t length);
std::wstring utf16ToWide(const std::u16string& text);

namespace Array {

template <class T, class Predicate>
std::vector<T*> filter(const std::vector<T*>& array, Predicate predicate) {
  std::function<bool(T*)> test(predicate);
  std::vector<T*> out;
  for (T* element : array)
    if (test(element)) out.push_back(element);
  return out;
}

template <class T, class Predicate>
T* find(const std::vector<T*>& array, Predicate predicate) {
  std::function<bool(T*)> test(predicate);
  for (T* element : array)
    if (test(element)) return element;
  return nullptr;
}

}  // namespace Array
}  // namespace System
