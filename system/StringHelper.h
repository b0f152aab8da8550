#pragma once

#include <functional>
#include <string>
#include <vector>

namespace System {

// Replaces every occurrence of search (never empty) in text, scanning on after each inserted replacement, so a
// replacement that contains the search text is not searched again.
void replaceAll(std::wstring& text, const std::wstring& search, const wchar_t* replacement);

// A stretch of a text that a pair of marks encloses: where it starts (at the opening mark), where it ends (past the
// closing mark) and the text between the marks.
struct MarkedSpan {
  size_t begin = 0;
  size_t end = 0;
  size_t innerBegin = 0;
  size_t innerEnd = 0;
  bool operator==(const MarkedSpan&) const = default;
};

// Every stretch open + at least `least` characters + close whose enclosed text holds no line break (\n, \r and, in
// a wide text, U+2028 and U+2029), the shortest from each opening mark, each searched from the end of the one
// before: the matches of the pattern open(.{least,}?)close. Found in time linear in the text's length: a regular
// expression engine recurses per character here and exhausts the stack on a long text, and tries every opening
// mark to the end of the text.
std::vector<MarkedSpan> findMarkedSpans(const std::wstring& text, const std::wstring& open, const std::wstring& close,
                                        size_t least);
std::vector<MarkedSpan> findMarkedSpans(const std::string& text, const std::string& open, const std::string& close,
                                        size_t least);

// Replaces every tag "{name}" (the shortest text between braces) by the callback's answer for the name. Matches
// are found in the text as it was on entry; the callback is asked once per match, in order, and each answer
// replaces every occurrence of its tag at once (so every copy of a tag takes its first answer). A null answer
// counts as the empty text. One pass, linear in the text's length, unless a name or an answer holds an opening
// brace: occurrences that the answers bring in are then searched for per match.
void replaceTags(std::wstring& text, const std::function<const wchar_t*(std::wstring& name)>& callback);

// Removes leading and trailing U+0020 only; tabs and other white space stay.
void trim(std::wstring& text);

// Splits at every separator; empty fields stay and an empty text gives one empty element.
std::vector<std::string> split(const std::string& text);
std::vector<std::string> split(const std::string& text, char separator);
std::vector<std::wstring> split(const std::wstring& text);
std::vector<std::wstring> split(const std::wstring& text, wchar_t separator);

std::wstring join(const std::vector<std::wstring>& list, wchar_t separator);

// Number texts read as std::stoi (base 10) and std::stof read them: leading white space, a sign, then the number;
// the rest is ignored. False when there is no number or it is out of range. Independent of the process locale.
bool parseInt(const std::string& text, int& value);
bool parseFloat(const std::string& text, float& value);

// "%f" without trailing zeros and without a trailing full stop: 15.0 gives "15", 0.25 gives "0.25".
std::string shortNumberText(double value);

// std::stoi and std::stod with the system's exception texts ("invalid stoi argument", "stoi argument out of
// range", and the same for stod), independent of the process locale.
int toInt(const std::string& text, int base = 10);
double toDouble(const std::string& text);

}  // namespace System
