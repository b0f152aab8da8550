/*
 * Turns input texts into numbers and numbers into short texts. Wide text is first cut down to
 * ASCII. Any exception from the conversion becomes a false result, and the output value is written
 * only when the conversion returns.
 */
#include "window/control/NumberText.h"

#include <stdexcept>

#include "system/StringHelper.h"

namespace Control {
namespace {

// Characters outside ASCII end a number, so they become a character that no number holds.
std::string narrow(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  // A zero character is mapped the same way as a character outside ASCII.
  for (wchar_t c : text) out += static_cast<uint32_t>(c) < 0x80 && c != 0 ? static_cast<char>(c) : '\x7f';
  return out;
}

}  // namespace

bool NumberText::toDouble(const std::wstring& text, double& value) {
  try {
    value = System::toDouble(narrow(text));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool NumberText::toInt(const std::wstring& text, int32_t& value) {
  try {
    value = System::toInt(narrow(text));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::wstring NumberText::shortText(double value) {
  const std::string text = System::shortNumberText(value);
  // Each char of the number text is widened into one wide character.
  return std::wstring(text.begin(), text.end());
}

}  // namespace Control
