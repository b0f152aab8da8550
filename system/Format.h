#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace System {

// printf-style formatting with the conversions of the system's format strings, independent of the C locale.
//
// Strings follow the rule of the system's formats, which differs from the C library's in wide formats:
//   wide format:   %s, %ls, %ws = wide string;   %S, %hs = narrow string
//   narrow format: %s, %hs = narrow string;      %S, %ls, %ws = wide string
// (and %c / %C likewise). Narrow strings are UTF-8, as the log and exception texts are: they are decoded when
// they cross into wide text, and wide strings are encoded when they are written into narrow text.
// %p prints the pointer as upper-case hex digits, zero-padded to the pointer's width, without "0x".
// Length modifiers: hh h l ll L z j t, and I, I32, I64.
std::wstring vformat(const wchar_t* format, va_list args);
std::string vformat(const char* format, va_list args);
// The wide form gives at most 1023 characters (a longer result is cut), as the system's texts are bounded.
constexpr size_t kWideFormatLimit = 1023;
std::wstring format(const wchar_t* format, ...);
std::string format(const char* format, ...);

// Formats into a fixed buffer of size characters, at most size - 1 of them, always terminated; a longer
// result is cut (a narrow one before the UTF-8 character that would not fit whole). Returns the length written.
size_t vformatInto(wchar_t* buffer, size_t size, const wchar_t* format, va_list args);
size_t vformatInto(char* buffer, size_t size, const char* format, va_list args);
size_t formatInto(wchar_t* buffer, size_t size, const wchar_t* format, ...);
size_t formatInto(char* buffer, size_t size, const char* format, ...);

}  // namespace System
