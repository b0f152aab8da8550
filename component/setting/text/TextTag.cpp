/*
 * Finds inline tags by scanning raw characters around a caret. findAt walks left to the nearest
 * "<" and right to the next ">", and gives up on a control character or on a bracket that puts the
 * caret outside a tag. findPart splits the text between the tag letter and ">" at commas.
 * hasParameter only looks at the shape of a tag string that is about to be inserted.
 */
#include "component/setting/text/TextTag.h"

namespace Component::TextTag {

std::optional<Span> findAt(const std::wstring& text, int caret) {
  const int length = static_cast<int>(text.size());
  if (caret < 0 || caret > length) return std::nullopt;
  // A caret standing on "<" is before a tag, not inside one.
  if (caret < length && text[static_cast<size_t>(caret)] == L'<') return std::nullopt;
  int start = -1;
  for (int i = std::min(caret, length - 1); i >= 0; --i) {
    const wchar_t c = text[static_cast<size_t>(i)];
    if (c < 32) return std::nullopt;
    if (c == L'<') {
      start = i;
      break;
    }
    // A ">" left of the caret closes an earlier tag. A ">" exactly at the caret is accepted,
    // because the caret just before ">" is still inside the tag.
    if (c == L'>' && i != caret) return std::nullopt;
  }
  if (start < 0) return std::nullopt;
  for (int i = caret; i < length; ++i) {
    const wchar_t c = text[static_cast<size_t>(i)];
    if (c < 32 || c == L'<') return std::nullopt;
    if (c == L'>') {
      if (i - start < 1) return std::nullopt;
      return Span{start, i, text[static_cast<size_t>(start + 1)]};
    }
  }
  return std::nullopt;
}

Part findPart(const std::wstring& text, const Span& tag, int caret) {
  Part part{0, tag.start + 2, tag.end};
  for (int k = tag.start + 2; k < tag.end; ++k) {
    if (text[static_cast<size_t>(k)] != L',') continue;
    // Example: "<s40,Arial>" with the caret at 6 advances at the comma at 4, giving part {1, 5,
    // 10}. A comma at the current part's start also advances, so in "<#,,x>" a caret at 2 gives
    // part {2, 4, 5}.
    if (k <= caret || k == part.from) {
      ++part.index;
      part.from = k + 1;
    }
  }
  part.to = part.from;
  while (part.to < tag.end && text[static_cast<size_t>(part.to)] != L',') ++part.to;
  return part;
}

bool hasParameter(const std::wstring& tag) {
  static const std::wstring letters = L"#@srwcp?";
  // Only the character after "<" is checked. "<s>" qualifies, and insertTag then selects the empty
  // range between the letter and ">".
  return tag.size() >= 3 && tag.front() == L'<' && tag.back() == L'>' && letters.find(tag[1]) != std::wstring::npos;
}

}  // namespace Component::TextTag
