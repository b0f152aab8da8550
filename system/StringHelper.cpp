#include "system/StringHelper.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <stdexcept>

#include "system/Format.h"

namespace System {
namespace {

template <class S>
std::vector<S> splitAt(const S& text, typename S::value_type separator) {
  std::vector<S> out;
  size_t position = 0;
  for (;;) {
    size_t found = text.find(separator, position);
    if (found == S::npos) {
      out.push_back(text.substr(position));
      return out;
    }
    out.push_back(text.substr(position, found - position));
    position = found + 1;
  }
}

template <class S>
std::vector<MarkedSpan> findSpans(const S& text, const S& open, const S& close, size_t least) {
  using Char = typename S::value_type;
  const auto isBreak = [](Char c) {
    return c == Char('\n') || c == Char('\r') ||
           (sizeof(Char) > 1 && (static_cast<uint32_t>(c) == 0x2028 || static_cast<uint32_t>(c) == 0x2029));
  };
  std::vector<MarkedSpan> spans;
  const size_t n = text.size();
  if (open.empty() || close.empty()) return spans;
  // The next closing mark and the next line break are looked for from positions that only grow as the search
  // goes on, so each of the two is passed over once: the whole search is linear.
  size_t nextClose = 0, nextBreak = 0;
  size_t p = 0;
  while (p + open.size() + least + close.size() <= n) {
    if (text.compare(p, open.size(), open) != 0) {
      ++p;
      continue;
    }
    const size_t inner = p + open.size();
    nextClose = std::max(nextClose, inner + least);
    while (nextClose + close.size() <= n && text.compare(nextClose, close.size(), close) != 0) ++nextClose;
    if (nextClose + close.size() > n) break;  // no closing mark left: no later opening mark is closed either
    nextBreak = std::max(nextBreak, inner);
    while (nextBreak < nextClose && !isBreak(text[nextBreak])) ++nextBreak;
    if (nextBreak < nextClose) {
      ++p;
      continue;
    }
    spans.push_back({p, nextClose + close.size(), inner, nextClose});
    p = nextClose + close.size();
  }
  return spans;
}

}  // namespace

std::vector<MarkedSpan> findMarkedSpans(const std::wstring& text, const std::wstring& open, const std::wstring& close,
                                        size_t least) {
  return findSpans(text, open, close, least);
}

std::vector<MarkedSpan> findMarkedSpans(const std::string& text, const std::string& open, const std::string& close,
                                        size_t least) {
  return findSpans(text, open, close, least);
}

void replaceAll(std::wstring& text, const std::wstring& search, const wchar_t* replacement) {
  if (search.empty()) return;
  std::wstring with = replacement ? replacement : L"";
  size_t position = 0;
  while ((position = text.find(search, position)) != std::wstring::npos) {
    text.replace(position, search.size(), with);
    position += with.size();
  }
}

void replaceTags(std::wstring& text, const std::function<const wchar_t*(std::wstring& name)>& callback) {
  const std::wstring original = text;
  for (const MarkedSpan& tag : findMarkedSpans(original, L"{", L"}", 1)) {
    std::wstring name = original.substr(tag.innerBegin, tag.innerEnd - tag.innerBegin);
    const wchar_t* replacement = callback(name);
    replaceAll(text, original.substr(tag.begin, tag.end - tag.begin), replacement);
  }
}

void trim(std::wstring& text) {
  size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) {
    text.clear();
    return;
  }
  size_t last = text.find_last_not_of(L' ');
  text = text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text) { return splitAt(text, ','); }
std::vector<std::string> split(const std::string& text, char separator) { return splitAt(text, separator); }
std::vector<std::wstring> split(const std::wstring& text) { return splitAt(text, L','); }
std::vector<std::wstring> split(const std::wstring& text, wchar_t separator) { return splitAt(text, separator); }

std::wstring join(const std::vector<std::wstring>& list, wchar_t separator) {
  std::wstring out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out.push_back(separator);
    out += list[i];
  }
  return out;
}

bool parseInt(const std::string& text, int& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t first = i;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > static_cast<int64_t>(INT_MAX) + 1) return false;
  }
  if (i == first) return false;
  int64_t result = negative ? -magnitude : magnitude;
  if (result > INT_MAX || result < INT_MIN) return false;
  value = static_cast<int>(result);
  return true;
}

bool parseFloat(const std::string& text, float& value) {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  float result = c ? strtof_l(begin, &end, c) : strtof(begin, &end);
  if (end == begin || errno == ERANGE) return false;
  value = result;
  return true;
}

int toInt(const std::string& text, int base) {
  try {
    return std::stoi(text, nullptr, base);
  } catch (const std::invalid_argument&) {
    throw std::invalid_argument("invalid stoi argument");
  } catch (const std::out_of_range&) {
    throw std::out_of_range("stoi argument out of range");
  }
}

double toDouble(const std::string& text) {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double result = c ? strtod_l(begin, &end, c) : strtod(begin, &end);
  if (end == begin) throw std::invalid_argument("invalid stod argument");
  if (errno == ERANGE) throw std::out_of_range("stod argument out of range");
  return result;
}

std::string shortNumberText(double value) {
  std::string text = format("%f", value);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace System
