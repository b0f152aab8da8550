#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

class TextFormat;

// The box of a character (or of a run of characters on one line) in layout coordinates.
struct HitTestMetrics {
  uint32_t textPosition = 0;
  uint32_t length = 0;
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// Hit tests over a text set the way TextLayout sets it with the same format in the same box (paragraphs at line
// feeds, carriage returns and paragraph separators; the format's wrapping; lines from the top, leading included),
// for the text edit box. Positions count characters of the wide text (code points), not UTF-16 units.
class TextHitTest {
 public:
  TextHitTest(const std::wstring& text, const TextFormat& format, float maxWidth, float maxHeight);
  ~TextHitTest();
  TextHitTest(const TextHitTest&) = delete;
  TextHitTest& operator=(const TextHitTest&) = delete;

  // The box of the character at position (its left edge, or its right edge when trailing), on its line; a
  // position at or past the end gives an empty box at the end of the last line.
  HitTestMetrics hitTestTextPosition(uint32_t position, bool trailing) const;
  // The character under a point and whether the point lies on its trailing half. Points beyond a line's end hit
  // its last character trailing (an empty line: the line's position, leading); points above the first line or
  // below the last take that line. The box is the character's on the line hit.
  HitTestMetrics hitTestPoint(float x, float y, bool* trailing, bool* inside) const;
  // One box per line covered by the range.
  std::vector<HitTestMetrics> hitTestTextRange(uint32_t position, uint32_t length) const;
  uint32_t lineCount() const;

 private:
  struct Data;
  std::unique_ptr<Data> data_;
};

}  // namespace Platform
