#include "system/StringHelper.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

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

// Each match asks the callback and replaces every occurrence of its whole tag in the text as it now is. While no
// name and no answer holds an opening brace, that comes to one pass: the first match of a tag replaces all its
// matches with the first answer, a later match of it finds nothing left, and no other occurrence of a tag can
// form (a tag holds no opening brace but its first character, so any occurrence of one is a match, and no
// answer begins one). An opening brace in a name or an answer may make occurrences the matches do not show
// (an answer that brings in a tag, which a later match of that tag replaces): from there on the text is
// searched again per match.
void replaceTags(std::wstring& text, const std::function<const wchar_t*(std::wstring& name)>& callback) {
  const std::wstring original = text;
  const std::vector<MarkedSpan> tags = findMarkedSpans(original, L"{", L"}", 1);
  const auto nameOf = [&](const MarkedSpan& tag) {
    return std::wstring_view(original).substr(tag.innerBegin, tag.innerEnd - tag.innerBegin);
  };
  const auto braced = [](std::wstring_view s) { return s.find(L'{') != std::wstring_view::npos; };
  bool onePass = std::none_of(tags.begin(), tags.end(), [&](const MarkedSpan& tag) { return braced(nameOf(tag)); });

  std::unordered_map<std::wstring_view, std::wstring> firstAnswers;  // by name, as written in the original
  std::vector<const std::wstring*> replacements(tags.size(), nullptr);
  size_t next = 0;                      // the first match not carried out yet
  std::optional<std::wstring> pending;  // the answer with an opening brace that ended the single pass, for next
  for (; onePass && next < tags.size(); ++next) {
    std::wstring asked(nameOf(tags[next]));
    const wchar_t* answer = callback(asked);
    std::wstring value = answer ? answer : L"";
    if (braced(value)) {
      pending = std::move(value);
      break;
    }
    replacements[next] = &firstAnswers.try_emplace(nameOf(tags[next]), std::move(value)).first->second;
  }
  // Matches after the single pass ended whose tag was answered in it are replaced already.
  for (size_t i = next; i < tags.size() && !firstAnswers.empty(); ++i) {
    auto answered = firstAnswers.find(nameOf(tags[i]));
    if (answered != firstAnswers.end()) replacements[i] = &answered->second;
  }

  // The text as the matches carried out so far leave it.
  text.clear();
  size_t copied = 0;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (!replacements[i]) continue;
    text.append(original, copied, tags[i].begin - copied);
    text += *replacements[i];
    copied = tags[i].end;
  }
  text.append(original, copied, std::wstring::npos);

  for (size_t i = next; i < tags.size(); ++i) {
    const std::wstring tag = original.substr(tags[i].begin, tags[i].end - tags[i].begin);
    if (pending) {
      replaceAll(text, tag, pending->c_str());
      pending.reset();
      continue;
    }
    std::wstring name(nameOf(tags[i]));
    replaceAll(text, tag, callback(name));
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
