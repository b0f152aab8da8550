#pragma once

#include <optional>
#include <string>

namespace Component {

// The inline control tags of text objects ("<#ffffff>", "<s40,Font>", ...) as the text window's edit box finds and
// inserts them; plain text positions, no editing state.
namespace TextTag {

// A tag found around a caret: '<' at start, '>' at end (both included), its letter the character after '<'.
struct Span {
  int start = 0;
  int end = 0;
  wchar_t letter = 0;
};

// A comma-separated part of a tag's parameter text: its index from 0 and its characters [from, to).
struct Part {
  int index = 0;
  int from = 0;
  int to = 0;
};

// The tag around the caret: none when the caret stands on "<" (before a tag), or when a control character, or
// a ">" before the caret (other than one at the caret) or a "<" after it, comes first.
std::optional<Span> findAt(const std::wstring& text, int caret);
// The part of the tag's parameter text (after its letter, before ">") that holds the caret: a comma at or before
// the caret starts the next part, and so does a comma that ends an empty part.
Part findPart(const std::wstring& text, const Span& tag, int caret);
// Whether a tag's parameter text is selected after inserting it: "<" then one of "#@srwcp?", ending with ">".
bool hasParameter(const std::wstring& tag);

}  // namespace TextTag

}  // namespace Component
