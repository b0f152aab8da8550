#pragma once

#include <string>

namespace Effect {

// A display name, item label or option text as the user sees it: its entry in the "Effect" table of the
// active language file, or the text itself when no language is active or the table has no entry.
const wchar_t* translateEffect(const wchar_t* text);
std::wstring translateEffect(const std::wstring& text);

}  // namespace Effect
